#pragma once

#include "platform/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

// What a measured run needs to know; the harness passes it on the child's command line.
struct ContextoMedicao {
    QString banco; // libpq connection string
    int empresa = 1;
    QDate inicio, fim;                           // the console's default period on the data's reference day
    int esperado = 0;                            // rows or orders the operation must produce
    QString arquivo;                             // the Roadnet answer to import
    QString pasta;                               // export directory of this run
    QString lote = QStringLiteral("bench.lote"); // the orders the import routes
};

// One measured run: the time of the operation alone (connection and set-up excluded), the part of
// it this process spent on the processor (the rest is the server's and the wait for it) and the
// round trips it made.
struct ResultadoMedicao {
    std::int64_t nanos = 0;
    std::int64_t nanosProcessador = 0;
    long long comandos = 0;
    std::int64_t nanosServico = -1; // the outside service's part, where there is one
};

// Wall-clock and processor time of this process from construction to fim().
class Cronometro {
public:
    Cronometro();
    ResultadoMedicao fim(long long comandos) const;

private:
    std::int64_t parede_, processador_;
};

// The session as the host leaves it when it hands the connection over.
void abreSessao(db::Database& database, const ContextoMedicao& contexto);

// Each one throws std::runtime_error when the operation did not do what it should, so that a
// failure is never reported as a time.
ResultadoMedicao medeListaPendentes(const ContextoMedicao& contexto);
// The list's SQL alone through bare libpq: prepared, run and read, as the database layer does.
ResultadoMedicao medeListaPendentesSql(const ContextoMedicao& contexto);
// "Selecionar Todos" on the console's pending grid holding `esperado` rows (the pending list
// repeated under other order numbers), offscreen.
ResultadoMedicao medeGradeMarcarTodos(const ContextoMedicao& contexto);
ResultadoMedicao medeExportacaoPathfind(const ContextoMedicao& contexto);
ResultadoMedicao medeImportacaoRoadnet(const ContextoMedicao& contexto);
ResultadoMedicao medePisoImportacao(const ContextoMedicao& contexto);
// The PathFind answer of the batch in each detail layout, the company updating its clients'
// coordinates; and the floor: the standard layout's statements one per row, bare.
ResultadoMedicao medeImportacaoPathfind(const ContextoMedicao& contexto);
ResultadoMedicao medeImportacaoPathfindMonitoramento(const ContextoMedicao& contexto);
ResultadoMedicao medePisoImportacaoPathfind(const ContextoMedicao& contexto);
// The Visilog import of `esperado` orders asked of the benchmark's route service (its answer time,
// request to last byte, in `nanosServico`); and the floor: the import's statements one per row, bare,
// from the same answer read from `arquivo`.
ResultadoMedicao medeImportacaoVisilog(const ContextoMedicao& contexto);
ResultadoMedicao medePisoImportacaoVisilog(const ContextoMedicao& contexto);
