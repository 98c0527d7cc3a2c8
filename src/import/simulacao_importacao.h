#pragma once

#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/user_interaction.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// A dry run of an import: the real importer runs as it would, inside a transaction of its own (a
// savepoint when the connection already has one open) that is rolled back at the end. What it
// created is read from the database before the rollback. Sequence numbers it drew stay used, as by
// any failed import.

struct RomaneioSimulado {
    double romaneio = 0;
    QString placa;
    QVariant codigoVeiculo;
    QString transportadora; // the carrier the load names, else the vehicle's owner
    int pedidos = 0;
    double peso = 0;
    double volumes = 0;
    QVariant despesaPedagio; // the toll posted as the trip's expense; null when none
};

struct PedidoSimulado {
    double romaneio = 0;
    int sequencia = 0; // position in the load, 1..n
    double pedido = 0;
    QVariant ordemEntrega;
    QVariant ordemCarregamento;
    QString cliente;
    double peso = 0;
    double volumes = 0;
};

struct MensagemSimulada {
    UserInteraction::Kind tipo = UserInteraction::Kind::Information;
    QString texto;
};

struct ResultadoSimulacao {
    enum Situacao {
        Passaria,  // nothing refused
        Recusaria, // orders refused: listed in `recusados`
        Falharia,  // the import would stop with an error (in `mensagens`)
    };
    Situacao situacao = Falharia;
    QList<RomaneioSimulado> romaneios;
    QList<PedidoSimulado> pedidos; // by load, in delivery sequence
    QList<Inconsistencia> recusados;
    // What the import would have told the user, less its word of success: nothing was imported.
    QList<MensagemSimulada> mensagens;

    // One line saying what the import would do, and that nothing was written.
    QString resumo() const;
};

// What the importer said once it ran, still inside the simulation's transaction.
struct DesfechoImportacao {
    ResultadoSimulacao::Situacao situacao = ResultadoSimulacao::Falharia;
    QList<double> romaneios; // the loads it created, as far as it knows (gone ones are skipped)
    QList<Inconsistencia> recusados;
};

// Runs `importa` inside the simulation's transaction with the messages held back (confirmations,
// file dialogs and windows still reach the user), reads its loads and orders, and rolls back.
// Nothing is left behind, also when `importa` raises (the error is rethrown after the rollback).
ResultadoSimulacao simulaImportacao(db::Database& database,
                                    const std::function<DesfechoImportacao()>& importa);

// The loads a file import listed in its key list of new loads (read inside the simulation).
QList<double> romaneiosDaImportacaoArquivo(db::Database& database);
// The loads holding orders linked to the return this session drew last (read inside the simulation).
QList<double> romaneiosDoUltimoRetorno(db::Database& database);
