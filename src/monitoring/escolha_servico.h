#pragma once

#include <QChar>

class ServicoMonitoramento;

// The service of a letter of LAYOUT_INTEGRACAO ("P", "T", "X"); any other letter authenticates as
// Trafegus does. The window and the command line hand it to the monitoring they open.
const ServicoMonitoramento& servicoMonitoramento(QChar letra);
