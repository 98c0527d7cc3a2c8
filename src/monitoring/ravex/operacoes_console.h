#pragma once

#include <QChar>

class MonitoramentoViagens;

// The dispatchers behind the console's Ravex 2.0 actions. Each checks the parameters, authenticates
// and calls the Ravex members in order, stopping at the first failure.

// Sends the orders staged under key 1 of NORAX.CLAUSULA_IN, each with the master data it lacks at
// Ravex, and books every fully sent order as sent ("E", file "API").
void OperacaoEnviaPedido(MonitoramentoViagens& monitoramento, QChar AIntegracao, double AIdAPI);

// Sends one vehicle (vCodigoEquipamento): its fleet type when Ravex lacks it, its owner's carrier id
// when Ravex knows the owner, then the vehicle itself when Ravex lacks it.
void OperacaoEnviaCarga(MonitoramentoViagens& monitoramento, QChar AIntegracao, double AIdAPI);
