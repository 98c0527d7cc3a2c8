#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>

// "monitoramento enviar|resolver|cancelar --romaneio N", "monitoramento cancelar-rotas --retorno ID"
// and the Ravex route retrieval of "importar": the monitoring window's actions from the command line.
// The progress log goes to standard error.

extern const char* const usoMonitoramento;

// Empty when the words and the number fit; else what is wrong.
QString validaComandoViagem(const QStringList& posicionais, const QString& romaneio, const QString& retorno);

// The exit code: 0 done, 1 something failed or was refused.
int executaComandoViagem(db::Database& database, double empresa, const QString& acao, double numero);

// "&Processar Retorno" for Ravex 2.0. The exit code: 0 done (the new loads on standard output, one
// a line), 1 failed, 3 orders refused (listed on standard output).
int processaRetornoRavexTerminal(db::Database& database, double empresa);
