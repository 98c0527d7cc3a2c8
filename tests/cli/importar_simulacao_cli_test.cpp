// `roteirizacao importar --simular`: the loads, then the orders, as tab-separated lines, exit 0 or 3
// as the real import would end, and the tables as they were.
#include "ravex_simulado.h"
#include "support/despejo_tabelas.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

namespace {

// The exit code starts at -1, so a result that was never filled in doesn't look like success.
struct Saida {
    int codigo = -1;
    QStringList out, err;
};

const QString Roadnet = QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt");
// These headers serve both as expected output and as the section marks that `coluna` searches for,
// so they must match the tool's lines exactly, tabs included.
const QString CabecalhoRomaneios =
    QStringLiteral("Romaneio\tPlaca\tVeículo\tTransportadora\tPedidos\tPeso\tVolumes\tPedágio");
const QString CabecalhoPedidos =
    QStringLiteral("Romaneio\tSequência\tPedido\tOrdem Entrega\tOrdem Carregamento\tCliente\tPeso\tVolumes");

// Keeps an HTTP server running on a thread of the test process while the tool runs as a child, so
// company 5 can be served without a real Ravex.
class CliSimular : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ravexSimulado().monta(servidor);
        // Binding before the thread starts makes the port known here, in time for the update
        // below. The system picks a free port, so parallel runs don't collide.
        porta = servidor.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { servidor.listen_after_bind(); });
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 50"),
            {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(porta)}});
    }
    void TearDown() override {
        // The server must stop before the join, which would otherwise wait forever on the
        // listening loop. Without the join, destroying the still joinable thread would terminate
        // the test program.
        servidor.stop();
        thread.join();
        DatabaseTest::TearDown();
    }

    // Same run as in the other command-line tests, but the company comes as a number and is placed
    // before the command.
    Saida roda(int empresa, const QStringList& comando) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                            QStringLiteral("--empresa"), QString::number(empresa)} +
                    comando);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }
    // Column `coluna` of the lines after `cabecalho` up to the next header (or the end).
    static QStringList coluna(const QStringList& out, const QString& cabecalho, int coluna) {
        QStringList valores;
        // A missing header makes `indexOf` return -1, so `i` starts at 0, fails `i > 0` and the
        // result is empty. A header at index 3 starts the reading at 4.
        for (qsizetype i = out.indexOf(cabecalho) + 1; i > 0 && i < out.size(); ++i) {
            // Any of the three headers closes the section, so the values of one table never run
            // into the next.
            if (out[i] == CabecalhoRomaneios || out[i] == CabecalhoPedidos ||
                out[i] == QStringLiteral("Pedido\tPlaca\tMensagem"))
                break;
            // `value` gives an empty string when a line has too few columns, so a malformed line
            // shows up as a failed comparison and not as a crash.
            valores << out[i].split(u'\t').value(coluna);
        }
        return valores;
    }
    QString texto(const QString& sql) { return escalar(db, sql).toString(); }

    QTemporaryDir home;
    int porta = 0;
    // Declared before the thread that uses it, so it is destroyed after it.
    httplib::Server servidor;
    std::thread thread;
};

// Simulates, imports for real, then simulates again. The real import must produce what the first
// simulation announced, and the last simulation must refuse what is now imported.
TEST_F(CliSimular, RoadnetListsLoadsThenOrdersExitsZeroThenThreeOnceImported) {
    // Snapshot of the import tables; comparing it with a second one after the simulation shows
    // that nothing in them changed.
    const QString antes = despejoTabelasImportacao(db);
    const QStringList simular{QStringLiteral("importar"), QStringLiteral("--simular"),
                              QStringLiteral("--arquivo"), Roadnet};

    const Saida s = roda(2, simular);

    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    // Load header, two loads, order header and seven orders: 11 lines, which puts the second
    // header at index 3.
    ASSERT_EQ(s.out.size(), 1 + 2 + 1 + 7);
    EXPECT_EQ(s.out[0], CabecalhoRomaneios);
    EXPECT_EQ(s.out[3], CabecalhoPedidos);
    EXPECT_EQ(coluna(s.out, CabecalhoRomaneios, 1), (QStringList{"RTA-1234", "FKT1A23"}));
    // Orders per load; 4 and 3 add up to the seven order lines.
    EXPECT_EQ(coluna(s.out, CabecalhoRomaneios, 4), (QStringList{"4", "3"}));
    // The sequence follows the delivery order within each load, not the order number: 20020 comes
    // before 20004.
    EXPECT_EQ(coluna(s.out, CabecalhoPedidos, 2),
              (QStringList{"20001", "20002", "20003", "20020", "20004", "20005", "20006"}));
    EXPECT_EQ(s.err,
              QStringList{QStringLiteral("informação: Simulação: a importação criaria 2 romaneio(s) com 7 "
                                         "pedido(s). Nada foi gravado.")});

    const Saida real = roda(2, {QStringLiteral("importar"), QStringLiteral("--arquivo"), Roadnet});
    ASSERT_EQ(real.codigo, 0) << real.err.join(u'\n').toStdString();
    // Reads the saved orders by load and delivery order, limited to the return record whose id the
    // real import printed, and expects the same sequence as the simulation.
    EXPECT_EQ(texto(QStringLiteral(
                        "SELECT string_agg(p.sequencial_pedido::text, ',' ORDER BY r.sequencial_romaneio, "
                        "p.ordem_entrega) FROM norax_ven.retorno_roteirizador_pedido rp "
                        "JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido "
                        "JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio "
                        "WHERE rp.id_retorno_roteirizador = ") +
                    real.out.value(0)),
              coluna(s.out, CabecalhoPedidos, 2).join(u','));

    // A new snapshot is needed because the real import changed the tables.
    const QString depois = despejoTabelasImportacao(db);
    const Saida recusada = roda(2, simular);
    EXPECT_EQ(recusada.codigo, 3);
    EXPECT_EQ(despejoTabelasImportacao(db), depois);
    // With nothing left to import, both headers are still printed, one right after the other, and
    // the refused orders follow under the third.
    EXPECT_EQ(recusada.out.value(0), CabecalhoRomaneios);
    EXPECT_EQ(recusada.out.value(1), CabecalhoPedidos);
    EXPECT_EQ(recusada.out.value(2), QStringLiteral("Pedido\tPlaca\tMensagem"));
    // Three headers and the seven refused orders.
    EXPECT_EQ(recusada.out.size(), 3 + 7);
    EXPECT_TRUE(
        recusada.out.value(3).startsWith(QStringLiteral("20001\tRTA 1234\tO pedido já está vinculado")))
        << recusada.out.value(3).toStdString();
}

TEST_F(CliSimular, RavexRetrievalIsShownWithoutLoadsOrAMovedPointer) {
    // The orders must be sent first, so that the simulated service has a route holding them to
    // give back.
    ASSERT_EQ(
        roda(5, {QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001,50002,50003")})
            .codigo,
        0);
    const QString antes = despejoTabelasImportacao(db);
    // `string_agg` skips nulls, so an unset pointer is written as "-"; otherwise a pointer going
    // from null to empty text or a shifted position could go unnoticed.
    const QString ponteiro =
        texto(QStringLiteral("SELECT string_agg(coalesce(ponteiro_integracao::text, '-'), ',' "
                             "ORDER BY id_integracao_recurso) FROM norax_mat.integracao_recurso"));

    const Saida s = roda(5, {QStringLiteral("importar"), QStringLiteral("--simular")});

    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(coalesce(ponteiro_integracao::text, '-'), ',' "
                                   "ORDER BY id_integracao_recurso) FROM norax_mat.integracao_recurso")),
              ponteiro);
    EXPECT_EQ(coluna(s.out, CabecalhoRomaneios, 1), QStringList{QStringLiteral("RTA-1234")});
    QStringList simulados = coluna(s.out, CabecalhoPedidos, 2);
    // Sorted because the test doesn't depend on the order within the route. Text order equals
    // numeric order here, as the numbers all have five digits, so the list also matches the query
    // below.
    simulados.sort();
    EXPECT_EQ(simulados, (QStringList{"50001", "50002", "50003"}));

    // The real retrieval then finds the same route.
    const Saida real = roda(5, {QStringLiteral("importar")});
    ASSERT_EQ(real.codigo, 0) << real.err.join(u'\n').toStdString();
    ASSERT_EQ(real.out.size(), 1);
    // For this company the printed line is the load number itself, used here to find its orders,
    // whereas the Roadnet run prints the return record id.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(sequencial_pedido::text, ',' ORDER BY sequencial_pedido) "
                             "FROM norax_ven.pedido WHERE sequencial_romaneio = ") +
              real.out.first()),
        simulados.join(u','));
}

// The option is rejected as a usage error, exit 2, on a command that would write nothing anyway.
TEST_F(CliSimular, SimularBelongsToImportarOnly) {
    const Saida s =
        roda(2, {QStringLiteral("pedidos"), QStringLiteral("pendentes"), QStringLiteral("--simular")});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(s.err.value(0), QStringLiteral("roteirizacao: --simular vale só para importar"));
}

} // namespace
