/*
 * Benchmarks of the console's main operations against a real database: listing pending orders,
 * selecting them all, exporting a batch and importing routes. Each measurement opens its own
 * session, prepares its data, and only then starts a Cronometro around the work. After reading the
 * clock it checks the outcome against contexto.esperado and throws if it differs, so a time is
 * returned only for work that produced the expected rows. Where the code under test may ask or
 * warn, a RespondeSim stands in for the user, and its count of failures is part of the check.
 */
#include "medicoes.h"

#include "console/integracao_pedidos_roteirizacao_window.h"
#include "console/pedidos_grid_columns.h"
#include "console/pedidos_queries.h"
#include "contador_libpq.h"
#include "export/exportacao_remessa.h"
#include "import/consulta_rotas_visilog.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "import/importacao_visilog.h"
#include "platform/database.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_model.h"
#include "platform/named_parameters.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

[[noreturn]] void falha(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// Answers Yes to every question; errors and warnings go to the terminal as they come, counted.
class RespondeSim : public UserInteraction {
public:
    // Other kinds of message are dropped. The count matters because code under test may report a
    // problem here instead of throwing; the measurements reject a run with falhas above zero.
    void message(Kind kind, const QString& title, const QString& text) override {
        if (kind == Kind::Error || kind == Kind::Warning) {
            ++falhas;
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        }
    }
    bool confirm(const QString&, const QString&) override { return true; }
    // No dialog opens: an empty name and 0 are what Qt's own dialogs give when the user cancels.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget*) override { return 0; }

    int falhas = 0;
};

// The console's progress panel, painted offscreen: what a step costs the user.
struct PainelProgresso {
    PainelProgresso() : barra(&painel), texto(&painel), progresso(&painel, &barra, &texto) {
        painel.resize(600, 60);
        barra.setGeometry(10, 30, 580, 20);
        texto.setGeometry(10, 5, 580, 20);
    }
    // Must stay the first member: the bar and the label are its children, so it has to exist
    // before them and be destroyed after them. Otherwise the frame would try to delete children
    // that are members, not heap objects.
    QFrame painel;
    QProgressBar barra;
    QLabel texto;
    ConsoleProgress progresso;
};

qlonglong escalar(db::Database& database, const QString& sql) {
    return database.query(sql).value(0, 0).toLongLong();
}

// Counts CRLF endings, not text lines: "a\r\nb" gives 1, and a file with bare \n gives 0.
int contaLinhas(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falha(QStringLiteral("não foi possível ler %1").arg(caminho));
    return int(arquivo.readAll().count("\r\n"));
}

// User plus system time of this process over all its threads, in nanoseconds; the database
// server's work is not in it. With 1 s 500000 µs of user and 250000 µs of system time the result
// is 1000000000 + 750000 * 1000 = 1750000000.
std::int64_t processadorAgora() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (std::int64_t(uso.ru_utime.tv_sec) + uso.ru_stime.tv_sec) * 1000000000 +
           (std::int64_t(uso.ru_utime.tv_usec) + uso.ru_stime.tv_usec) * 1000;
}

// The steady clock has no fixed origin, so only the difference between two readings means
// something.
std::int64_t paredeAgora() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count();
}

} // namespace

// Must run before any query of a measurement: it sets the session's NLS parameters and company.
void abreSessao(db::Database& database, const ContextoMedicao& contexto) {
    database.open(contexto.banco);
    database.executeScript(
        QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
            .arg(contexto.empresa));
}

Cronometro::Cronometro() : parede_(paredeAgora()), processador_(processadorAgora()) {}

// Nothing is stopped or reset, so it can be called again for a later reading. The caller's
// argument, often contador_libpq::comandos(), is evaluated before the clocks are read.
ResultadoMedicao Cronometro::fim(long long comandos) const {
    return {paredeAgora() - parede_, processadorAgora() - processador_, comandos};
}

ResultadoMedicao medeListaPendentes(const ContextoMedicao& contexto) {
    db::Database database;
    abreSessao(database, contexto);
    // Zeroed after the session is open, so that the setup commands are not counted.
    contador_libpq::zera();

    const Cronometro cronometro;
    GridModel modelo;
    modelo.setColumns(colunasPendentes());
    modelo.setRows(
        consultas::abrePedidosPendentes(database, contexto.empresa, contexto.inicio, contexto.fim));
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());

    if (modelo.rowCount() != contexto.esperado)
        falha(QStringLiteral("a lista de pendentes tem %1 linhas; esperadas %2")
                  .arg(modelo.rowCount())
                  .arg(contexto.esperado));
    return resultado;
}

// The same query as medeListaPendentes, but straight through libpq, without the database layer's
// result or the grid model. Comparing the two shows what the client code adds.
ResultadoMedicao medeListaPendentesSql(const ContextoMedicao& contexto) {
    db::Database database;
    abreSessao(database, contexto);
    PGconn* conexao = database.handle();
    const db::NamedSql traduzida = db::translateNamedParameters(consultas::Q_Pedidos);
    const db::Params parametros =
        consultas::parametrosPesquisa(contexto.empresa, contexto.inicio, contexto.fim);
    // Every parameter goes as text, in the order of the translated names: a valid date as ISO,
    // such as 2025-03-14, and the rest as a number, so company 1 becomes "1". QByteArray::number
    // keeps six significant digits, which suits small values only.
    std::vector<QByteArray> textos;
    for (const QString& nome : traduzida.names)
        textos.push_back(parametros.value(nome).toDate().isValid()
                             ? parametros.value(nome).toDate().toString(Qt::ISODate).toLatin1()
                             : QByteArray::number(parametros.value(nome).toDouble()));
    // These pointers lead into the buffers of textos, so textos must stay alive and unchanged
    // until PQexecPrepared returns.
    std::vector<const char*> valores;
    for (const QByteArray& t : textos)
        valores.push_back(t.constData());
    const QByteArray sql = traduzida.sql.toUtf8();
    contador_libpq::zera();

    const Cronometro cronometro;
    // With no types given, the server infers each parameter's type from the query.
    PGresult* preparo = PQprepare(conexao, "lista", sql.constData(), int(valores.size()), nullptr);
    // The status is kept and the result cleared before falha can throw, which would leak it. The
    // error text belongs to the connection and survives PQclear.
    const bool preparou = PQresultStatus(preparo) == PGRES_COMMAND_OK;
    PQclear(preparo);
    if (!preparou)
        falha(QString::fromUtf8(PQerrorMessage(conexao)));
    PGresult* linhas =
        PQexecPrepared(conexao, "lista", int(valores.size()), valores.data(), nullptr, nullptr, 0);
    // The two commands are the prepare and the execution, counted by hand. Freeing the rows stays
    // outside the time.
    const ResultadoMedicao resultado = cronometro.fim(2);
    const bool leu = PQresultStatus(linhas) == PGRES_TUPLES_OK;
    const int quantas = PQntuples(linhas);
    PQclear(linhas);

    if (!leu)
        falha(QString::fromUtf8(PQerrorMessage(conexao)));
    if (quantas != contexto.esperado)
        falha(QStringLiteral("a consulta de pendentes deu %1 linhas; esperadas %2")
                  .arg(quantas)
                  .arg(contexto.esperado));
    return resultado;
}

// Times one click on "select all" in a console that is already shown and filled. Building the
// window, fetching the rows and the first painting happen before the clock starts.
ResultadoMedicao medeGradeMarcarTodos(const ContextoMedicao& contexto) {
    db::Database database;
    abreSessao(database, contexto);
    RespondeSim interacao;
    setUserInteraction(&interacao);
    TF_IntegracaoPedidosRoteirizacao console(database);
    console.show();
    QApplication::processEvents();

    // The pending list of the period, repeated under other order numbers up to the size asked for;
    // every value comes fresh from the server, as a search of that size would bring it.
    const int vezes = std::max(1, contexto.esperado / 2000);
    // An esperado of 20000 gives 10 copies; anything below 4000 gives one. The query's own final
    // ORDER BY is cut off and replaced by one that sorts by copy first, so each copy arrives as a
    // contiguous block, which the renumbering below relies on.
    db::Result linhas = database.query(
        QStringLiteral("SELECT q.* FROM generate_series(0, :VEZES - 1) AS g(n),\n"
                       "       LATERAL (%1) q\n"
                       "ORDER BY g.n, q.sequencial_pedido")
            .arg(QString(consultas::Q_Pedidos)
                     .remove(QRegularExpression(QStringLiteral("ORDER BY ped.sequencial_pedido\\s*$")))),
        [&] {
            db::Params p = consultas::parametrosPesquisa(contexto.empresa, contexto.inicio, contexto.fim);
            p.set(QStringLiteral("VEZES"), vezes);
            return p;
        }());
    const int pedido = linhas.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    const int porVez = linhas.rowCount() / vezes;
    // Integer division finds the copy a row belongs to: with 2000 rows per copy, row 4500 is in
    // copy 2 and order 1234 becomes 20001234. Order numbers must stay below 1e7 for the copies not
    // to collide. With no rows porVez is 0, but the loop never divides by it.
    for (int i = 0; i < linhas.rowCount(); ++i)
        linhas.setValue(i, pedido, linhas.value(i, pedido).toDouble() + double(i / porVez) * 1e7);
    if (linhas.rowCount() != contexto.esperado)
        falha(QStringLiteral("a grade recebeu %1 linhas; esperadas %2")
                  .arg(linhas.rowCount())
                  .arg(contexto.esperado));
    // As a search hands its rows over.
    console.cxGridPendentes->setRows(std::move(linhas));
    QApplication::processEvents();
    QToolButton* selecionar = console.findChild<QToolButton*>(QStringLiteral("b_SelecionarTodos"));
    if (!selecionar)
        falha(QStringLiteral("o console não tem b_SelecionarTodos"));
    contador_libpq::zera();

    const Cronometro cronometro;
    // click() runs the handler before returning; processing the events afterwards brings the
    // repaint it requested into the time.
    selecionar->click();
    QApplication::processEvents();
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    setUserInteraction(nullptr);

    const GridModel* modelo = console.cxGridPendentes->model();
    int marcadas = 0;
    for (int i = 0; i < modelo->rowCount(); ++i)
        marcadas += modelo->value(i, QStringLiteral("SELECIONADO")).toDouble() == 1;
    if (marcadas != contexto.esperado || interacao.falhas > 0)
        falha(QStringLiteral("%1 linhas marcadas; esperadas %2").arg(marcadas).arg(contexto.esperado));
    return resultado;
}

ResultadoMedicao medeExportacaoPathfind(const ContextoMedicao& contexto) {
    db::Database database;
    abreSessao(database, contexto);
    RespondeSim interacao;
    setUserInteraction(&interacao);
    PainelProgresso painel;

    db::Result parametros = consultas::abreParametros(database, contexto.empresa);
    if (parametros.isEmpty())
        falha(QStringLiteral("a empresa %1 não tem parâmetros").arg(contexto.empresa));
    // Sends the files to the benchmark's folder. It has to be set before the exporter is built,
    // since that receives these parameters.
    parametros.setValue(0, QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP"), contexto.pasta);
    // The batch as the pending list holds it after "select all".
    const db::Result linhas = database.query(QStringLiteral(
        "SELECT 1 AS selecionado, p.sequencial_pedido, p.situacao\n"
        "  FROM bench.lote l JOIN norax_ven.pedido p ON p.sequencial_pedido = l.sequencial_pedido\n"
        " ORDER BY l.posicao"));
    // Display order equals row order (0, 1, 2...), so the orders are handed over by their position
    // in the batch.
    QList<int> ordemExibicao;
    for (int i = 0; i < linhas.rowCount(); ++i)
        ordemExibicao.append(i);
    contador_libpq::zera();

    const Cronometro cronometro;
    ExportacaoRemessa exportacao(database, painel.progresso, parametros);
    const bool gravou = exportacao.geraArquivosRemessa(ListaPedidos{linhas, ordemExibicao});
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    setUserInteraction(nullptr);

    if (!gravou || interacao.falhas > 0)
        falha(QStringLiteral("a exportação falhou"));
    const QStringList arquivos =
        QDir(contexto.pasta).entryList({QStringLiteral("REMESSA_*.txt")}, QDir::Files, QDir::Name);
    // The folder should start without REMESSA files: leftovers under other names would push the
    // count past three.
    if (arquivos.size() != 3)
        falha(QStringLiteral("a exportação gravou %1 arquivos: %2")
                  .arg(arquivos.size())
                  .arg(arquivos.join(u' ')));
    for (const QString& nome : arquivos) {
        if (nome.startsWith(QStringLiteral("REMESSA_PEDIDO")) &&
            contaLinhas(QDir(contexto.pasta).filePath(nome)) != contexto.esperado)
            falha(QStringLiteral("%1 não tem uma linha por pedido").arg(nome));
    }
    // count(*) counts rows, so an order registered twice adds two.
    const qlonglong registrados = escalar(
        database, QStringLiteral("SELECT count(*) FROM norax_ven.pedido_integracao\n"
                                 " WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM bench.lote)"));
    if (registrados != contexto.esperado)
        falha(QStringLiteral("%1 pedidos registrados como enviados; esperados %2")
                  .arg(registrados)
                  .arg(contexto.esperado));
    return resultado;
}

namespace {

// One import as the console runs it, timed from the importer's construction: `importa` makes the
// importer with the session's progress panel and default freight, runs it and returns what it
// returned. The import must succeed and route the expected orders.
template <typename Importacao, typename Importa>
ResultadoMedicao medeImportacao(const ContextoMedicao& contexto, Importa importa) {
    db::Database database;
    abreSessao(database, contexto);
    RespondeSim interacao;
    setUserInteraction(&interacao);
    PainelProgresso painel;
    const QVariant fretePadrao =
        consultas::abreParametros(database, contexto.empresa).value(0, QStringLiteral("FRETE_PADRAO"));
    contador_libpq::zera();

    const Cronometro cronometro;
    Importacao importacao(database, painel.progresso, fretePadrao);
    // Stays -1 unless the lambda sets it, which marks an import that called no service.
    std::int64_t nanosServico = -1;
    const double retorno = importa(database, importacao, nanosServico);
    ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    resultado.nanosServico = nanosServico;
    setUserInteraction(nullptr);

    if (retorno <= 0 || interacao.falhas > 0)
        falha(QStringLiteral("a importação falhou (%1 inconsistências)")
                  .arg(importacao.ContadorInconsistencias()));
    // contexto.lote is a table name, which cannot be a bound parameter, so it is put into the
    // text. An order already in a load before the import would count as well, so the batch must
    // start without loads.
    const qlonglong roteirizados =
        escalar(database, QStringLiteral("SELECT count(*) FROM norax_ven.pedido\n"
                                         " WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM %1)\n"
                                         "   AND sequencial_romaneio IS NOT NULL")
                              .arg(contexto.lote));
    if (roteirizados != contexto.esperado)
        falha(
            QStringLiteral("%1 pedidos roteirizados; esperados %2").arg(roteirizados).arg(contexto.esperado));
    return resultado;
}

} // namespace

ResultadoMedicao medeImportacaoRoadnet(const ContextoMedicao& contexto) {
    return medeImportacao<ImportacaoRoadnet>(
        contexto, [&](db::Database&, ImportacaoRoadnet& importacao, std::int64_t&) {
            return importacao.processaRetorno(contexto.arquivo, contexto.empresa);
        });
}

ResultadoMedicao medeImportacaoPathfind(const ContextoMedicao& contexto) {
    return medeImportacao<ImportacaoPathFind>(
        contexto, [&](db::Database&, ImportacaoPathFind& importacao, std::int64_t&) {
            return importacao.processaRetorno(contexto.arquivo, contexto.empresa);
        });
}

// Uses the same importer class as medeImportacaoPathfind, but enters through processaRetorno14_6.
ResultadoMedicao medeImportacaoPathfindMonitoramento(const ContextoMedicao& contexto) {
    return medeImportacao<ImportacaoPathFind>(
        contexto, [&](db::Database&, ImportacaoPathFind& importacao, std::int64_t&) {
            return importacao.processaRetorno14_6(contexto.arquivo, contexto.empresa);
        });
}

// Unlike the other imports, the input is not contexto.arquivo: the routes of the period are first
// fetched from the service and then imported.
ResultadoMedicao medeImportacaoVisilog(const ContextoMedicao& contexto) {
    return medeImportacao<ImportacaoVisilog>(
        contexto, [&](db::Database& database, ImportacaoVisilog& importacao, std::int64_t& nanosServico) {
            // This inner clock runs within the outer one, so the service time is part of the
            // total. If the total is 900 ms and the service took 300 ms, the import itself took
            // 600 ms.
            const Cronometro servico;
            const QString rotas =
                consultaRotasVisilog(database, QStringLiteral("bench"), QStringLiteral("bench"),
                                     contexto.inicio.toString(QStringLiteral("dd/MM/yyyy")),
                                     contexto.fim.toString(QStringLiteral("dd/MM/yyyy")));
            nanosServico = servico.fim(0).nanos;
            return importacao.processaRetorno(rotas, contexto.empresa);
        });
}
