#pragma once

#include "platform/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

// Many workstations on one database: each station is a process of its own that, until the time is
// up, lists the console's pending orders, exports its share of the batch (the real export: booking
// and files into a folder of its own) and imports a return routing that share (Roadnet and PathFind
// in turn). A quarter of the stations, rounded down and at least one pair, work in pairs on the same
// orders; the others each on orders of their own. After each round the share is put back by the
// last of its stations to finish, which first checks, under the orders' locks, that no order went
// out in two files or into two loads: nothing is put back before it is checked.
struct OpcoesCarga {
    QString banco; // libpq connection string
    int estacoes = 8;
    double segundos = 60;
    int pedidosPorFatia = 200; // orders of each share, taken from the batch in its order
    int rotasPorFatia = 10;
    QString pasta; // the returns and each station's export folder
    int empresa = 1;
    QDate inicio, fim; // the pending list's period
};

struct OperacaoCarga {
    long long vezes = 0;
    double nanos = 0; // sum of the durations
};

// What the stations did, summed, and what the final check found.
struct ResultadoCarga {
    double segundos = 0; // from the common start to the last station's end
    OperacaoCarga lista, exportacao, importacao, desfazer;
    long long ciclos = 0;
    long long pedidosEnviados = 0, pedidosVinculados = 0;
    // The partner got there first: orders an export left out, orders an import refused as linked.
    long long recusasEnvio = 0, recusasVinculo = 0;
    long long erros = 0; // exceptions, unexpected messages, orders a round lost, leftovers
    long long deadlocks = 0;
    long long enviosDuplos = 0, vinculosDuplos = 0;
    QStringList falhas; // the first texts of the errors
};

// The command line that starts one station; the station's work is handed over in the environment.
using ComandoEstacao = std::function<std::vector<std::string>()>;

// Runs the load on the database the bench generator filled (schema "bench"): prepares the shares
// and their returns, starts the stations with `comando`, waits for them and checks what they left.
// The batch's orders must be neither exported nor routed at the start; they are so again at the end.
ResultadoCarga executaCarga(db::Database& database, const OpcoesCarga& opcoes, const ComandoEstacao& comando);

// In a process started by `comando`: true when the environment hands it a station's work, which it
// then did, writing its result on the standard output.
bool executaEstacaoDoAmbiente();
