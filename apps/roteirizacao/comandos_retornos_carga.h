#pragma once

#include "terminal_interaction.h"

#include "platform/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// "retornos detalhes|desfazer|arquivo|rota ID" and "carga-inicial produtos|veiculos|clientes": the
// "Roteirizados" buttons and the "Carga Inicial" pages of the console, from the command line.

extern const char* const usoRetornosCargaInicial;

struct OpcoesRetornosCarga {
    QStringList posicionais; // the command and its words
    bool todos = false;
    std::optional<QStringList> codigos;
    QString saida;
    QString romaneio; // retornos rota: one load of the return
    std::optional<QDate> de, ate;
};

// Whether the command is one of these (so its options are checked and run here).
bool ehComandoRetornosCarga(const QStringList& posicionais);
// Empty when the words and options fit the command; else what is wrong.
QString validaRetornosCarga(const OpcoesRetornosCarga& opcoes);

struct ContextoComando {
    db::Database& database;
    double empresa;
    const db::Result& parametros;
    Progress& progresso;
    TerminalInteraction& interacao;
};

// The exit code: 0 done, 1 refused or failed.
int executaRetornosCarga(const ContextoComando& contexto, const OpcoesRetornosCarga& opcoes);
