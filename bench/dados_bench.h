#pragma once

#include "platform/database.h"

#include <QDate>
#include <QString>

// What the generator recorded about the data (schema "bench"): the reference day, what the
// pending list must show, the batch, and the last keys of the generated rows.
struct DadosBench {
    qulonglong semente = 0;
    QDate hoje;
    int prontosEmpresa1 = 0;
    int lote = 0;
    QString soma;
    qlonglong maxRomaneio = 0, maxRetorno = 0, maxRetornoPedido = 0, maxPedidoIntegracao = 0;
};

DadosBench leDadosBench(db::Database& database);

// A Roadnet answer routing the whole batch: `rotas` routes of consecutive stops over the active
// vehicles, plates written with a blank or a hyphen, distances with a comma or a point. The same
// data gives the same file.
void escreveRetornoRoadnet(db::Database& database, const DadosBench& dados, int rotas, const QString& caminho,
                           const QString& tabelaLote = QStringLiteral("bench.lote"));

// A PathFind answer routing the whole batch in `rotas` routes of consecutive stops: a 90-character
// header per route with its toll, its polyline, and one detail per order in the standard or the
// monitoring layout (one route id for the whole file, as PathFind writes it). Each stop carries the
// coordinates its order's delivery place or client already has, so that importing them changes nothing.
void escreveRetornoPathfind(db::Database& database, const DadosBench& dados, int rotas,
                            const QString& caminho, bool monitoramento,
                            const QString& tabelaLote = QStringLiteral("bench.lote"));

// The Visilog route service's answer (a JSON list of routes) for the first `pedidos` orders of the
// batch, `porRota` to a route over the active vehicles.
QString respostaVisilog(db::Database& database, const DadosBench& dados, int pedidos, int porRota);

// A batch `vezes` the size of the generated one for the import's growth figure: the batch itself and
// copies of its orders under order numbers from 900,000,001, listed in bench.lote_grande. Undone
// by removeLoteGrande (and redone from scratch when an earlier run left it behind).
int preparaLoteGrande(db::Database& database, int vezes);
void removeLoteGrande(db::Database& database);

// The runs put back the rows they change and vacuum them, so the statistics of the generation stay
// true: no background analyze of those tables lands in a measurement or changes a plan between runs.
// A role that does not own them is told so and goes on with autovacuum.
void fixaEstatisticas(db::Database& database);

// Writes out what the previous run left in the server's buffers, so that its writing does not fall
// into the next measurement. Without the right to (a role that is neither superuser nor
// pg_checkpoint), nothing.
void assentaServidor(db::Database& database);

// Puts back what an export of the batch changed (its bookkeeping rows and staged keys).
void desfazExportacao(db::Database& database, const DadosBench& dados);
// Puts back what an import of the batch (or its floor) changed: loads, returns, the orders' load
// columns, staged keys.
void desfazImportacao(db::Database& database, const DadosBench& dados);
