#pragma once

#include "monitoring/monitoramento_viagens.h"

#include <QString>
#include <memory>
#include <optional>

class TransacaoImportacao;

// Ravex 2.0 route retrieval: the routes Ravex computed since the last retrieval become loads
// (ROMANEIO) with their orders attached, recorded as router returns.
class RetornoRavex {
public:
    explicit RetornoRavex(MonitoramentoViagens& monitoramento);
    ~RetornoRavex();

    // Routes of the window after the resource's pointer, one load each; moves the pointer when done.
    bool obterRotas(const QString& ARecurso, double AIdAPI);
    // The orders of the route vIdRota, checked and attached to vSequencialRomaneio.
    bool obterItensRota(const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador,
                        double AIdAPI);
    // The active vehicle with that plate (hyphens and blanks ignored); an unknown plate is recorded
    // as the load's inconsistency, committed with what came before, and ends the retrieval.
    double localizarVeiculoPlaca(const QString& placa, double codigoEmpresa, double romaneio);

    // The order checks; true when the order must not be attached.
    bool pedidoOutraEmpresa(double codigoEmpresa, double pedido);
    // `lido` receives the order's own SEQUENCIAL_ROMANEIO as read, for the update that follows.
    bool pedidoComRomaneio(double codigoEmpresa, double pedido, QVariant& lido);
    bool pedidoSituacaoCancelada(double codigoEmpresa, double pedido);

private:
    // The routes of one day of the window; true when Ravex had any.
    bool obterRotasDoDia(const MembroRest& membro, const RecursoIntegracao& recurso, const QDateTime& inicio,
                         const QDateTime& fim, double AIdAPI);
    void recusaPedido(double pedido, const QString& placa, const QString& motivo);
    void desfaz();

    MonitoramentoViagens& m_;
    db::Database& db_;
    std::unique_ptr<TransacaoImportacao> transacao_; // the route being written
};

// "Processa Retorno" for Ravex: parameters, token, then the routes.
void OperacaoRoteirizadorRetorno(MonitoramentoViagens& monitoramento, QChar AIntegracao, double AIdAPI);
