// Route retrieval and the invoiced trip of the command-line tool on the demo company 5, against the
// demo's own fake Ravex: orders sent come back as a route, the load's trip goes and is cancelled.
#include "ravex_simulado.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

// What one run of the tool left behind. The code stays -1 when the process crashed, a value no
// normal exit gives, so a crash cannot pass for one of the tool's own exit codes.
struct Saida {
    int codigo = -1;
    QStringList out, err;
};

// Each test gets its own database with the demo data and its own fake Ravex on a local port. The
// tool runs as a separate process, so it finds the fake through the address stored in the
// database, and the tests read results from its output and from the tables.
class RavexRotasCli : public DatabaseTest {
protected:
    // The order matters. The fake is set up on the server before it starts to listen, and the port
    // is bound before the thread starts, so its number is known here. The address can be written
    // only after the demo data is loaded, because the update needs row 50 to exist.
    void SetUp() override {
        DatabaseTest::SetUp();
        ravexSimulado().monta(servidor);
        porta = servidor.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { servidor.listen_after_bind(); });
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 50"),
            {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(porta)}});
    }
    // The stop makes listen_after_bind return, which lets the join finish. Without the join the
    // thread would still be joinable when the fixture is destroyed, and that ends the whole test
    // program. The database goes last, after the server has stopped answering.
    void TearDown() override {
        servidor.stop();
        thread.join();
        DatabaseTest::TearDown();
    }

    // Puts the connection and company 5 before the words of the command, waits for the end and
    // splits both streams into lines. Empty lines are dropped, so sizes and last() count lines
    // with text.
    Saida roda(const QStringList& comando) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                            QStringLiteral("--empresa"), QStringLiteral("5")} +
                    comando);
        // A run past 120 seconds fails the test here but does not stop it; the lines below then
        // read what there is.
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }
    QString texto(const QString& sql) { return escalar(db, sql).toString(); }

    QTemporaryDir home;
    int porta = 0;
    // The thread's lambda uses the server through this, so the server must outlive it; the join in
    // TearDown sees to that.
    httplib::Server servidor;
    std::thread thread;
};

// One chain in which each step needs the one before: send the orders, import the load, send its
// trip, cancel the trip, cancel the routes. The exit codes are therefore checked with ASSERT,
// which ends the test at the first step that fails.
TEST_F(RavexRotasCli, SentOrdersComeBackAsALoadWhoseTripIsSentAndCancelled) {
    ASSERT_EQ(
        roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001,50002,50003")})
            .codigo,
        0);

    const Saida importar = roda({QStringLiteral("importar")});
    ASSERT_EQ(importar.codigo, 0) << importar.err.join(u'\n').toStdString();
    // Standard output holds just the load's number, which the rest of the test puts into its
    // queries and passes back as --romaneio.
    ASSERT_EQ(importar.out.size(), 1);
    const QString romaneio = importar.out.first();
    // The aggregate is sorted, so the text does not depend on row order, and comparing the whole
    // list also shows that no other order joined the load.
    EXPECT_EQ(
        texto(QStringLiteral("select string_agg(sequencial_pedido::text, ',' order by sequencial_pedido) "
                             "from norax_ven.pedido where sequencial_romaneio = ") +
              romaneio),
        QStringLiteral("50001,50002,50003"));
    // The fake routes on the demo's vehicle RTA-1234 when no vehicle was sent to it.
    EXPECT_EQ(texto(QStringLiteral("select codigo_veiculo || '|' || liberado || '|' || "
                                   "(id_integracao_ravex is not null) from norax_ven.romaneio "
                                   "where sequencial_romaneio = ") +
                    romaneio),
              QStringLiteral("1|1|true"));
    // Progress goes to standard error, which keeps standard output usable as a plain load number.
    EXPECT_TRUE(importar.err.contains(QStringLiteral("progresso: Rotas Localizadas")));

    const Saida envia = roda(
        {QStringLiteral("monitoramento"), QStringLiteral("enviar"), QStringLiteral("--romaneio"), romaneio});
    ASSERT_EQ(envia.codigo, 0) << envia.err.join(u'\n').toStdString();
    EXPECT_EQ(envia.err.last(), QStringLiteral("sucesso: Notas Fiscal Concluída"));
    // Four counts in one text: loads with a trip id, orders with a delivery id, invoices with an
    // id, and items with an id over the total of items. count(column) skips nulls, so it counts
    // the ids that are filled in. With 7 items the text is 1|3|3|7/7 after sending and 0|0|0|0/7
    // after cancelling.
    const QString ids = QStringLiteral(R"(
select (select count(id_viagem_monitoramento) from norax_ven.romaneio where sequencial_romaneio = %1) || '|' ||
       (select count(id_entrega_monitoramento) from norax_ven.pedido where sequencial_romaneio = %1) || '|' ||
       (select count(nf.id_integracao_monitoramento) from norax_nfe.nota_fiscal nf
          join norax_mat.nota_saida n on n.sequencial_nota_saida = nf.sequencial_nota_saida
          join norax_ven.pedido p on p.sequencial_pedido = n.sequencial_pedido
         where p.sequencial_romaneio = %1) || '|' ||
       (select count(i.id_integracao_monitoramento) || '/' || count(*) from norax_nfe.item_nota i
          join norax_mat.nota_saida n on n.sequencial_nota_saida = i.id_nota_fiscal
          join norax_ven.pedido p on p.sequencial_pedido = n.sequencial_pedido
         where p.sequencial_romaneio = %1))")
                            .arg(romaneio);
    // Counts the items by another path than the query above, through the demo's numbering: order
    // 50001 has invoice 700001, which is 650000 more. If the joins above lost or doubled rows, the
    // two totals would differ.
    const QString itens =
        texto(QStringLiteral("select count(*) from norax_nfe.item_nota i join norax_ven.pedido p "
                             "on p.sequencial_pedido = i.id_nota_fiscal - 650000 "
                             "where p.sequencial_romaneio = ") +
              romaneio);
    EXPECT_EQ(texto(ids), QStringLiteral("1|3|3|%1/%1").arg(itens));

    const Saida cancela = roda({QStringLiteral("monitoramento"), QStringLiteral("cancelar"),
                                QStringLiteral("--romaneio"), romaneio});
    ASSERT_EQ(cancela.codigo, 0) << cancela.err.join(u'\n').toStdString();
    EXPECT_TRUE(cancela.err.contains(QStringLiteral("sucesso: Viagem Faturada cancelada com sucesso")));
    // Cancelling empties the ids but keeps the rows, so the total after the slash is unchanged.
    EXPECT_EQ(texto(ids), QStringLiteral("0|0|0|0/%1").arg(itens));
    // Empty ids alone would not show that the cancellation went through the integration; the log
    // entry for that resource does.
    EXPECT_GT(escalar(db, QStringLiteral("select count(*) from norax_mat.integracao_log l join "
                                         "norax_mat.integracao_recurso r using (id_integracao_recurso) "
                                         "where r.nome_recurso = 'cancelarViagemFaturada'"))
                  .toInt(),
              0);

    // Routes are cancelled by the return they came in, not by the load, so the return's id is read
    // from the load, which is still there after its trip was cancelled.
    const QString retorno =
        texto(QStringLiteral(
                  "select id_retorno_roteirizador from norax_ven.romaneio where sequencial_romaneio = ") +
              romaneio);
    const Saida rotas = roda({QStringLiteral("monitoramento"), QStringLiteral("cancelar-rotas"),
                              QStringLiteral("--retorno"), retorno});
    ASSERT_EQ(rotas.codigo, 0) << rotas.err.join(u'\n').toStdString();
    EXPECT_EQ(rotas.err.last(), QStringLiteral("sucesso: Roteirização Cancelada com sucesso..."));
}

TEST_F(RavexRotasCli, RefusedOrdersEndWithExitThreeAndAreListed) {
    ASSERT_EQ(
        roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50004,50005")}).codigo,
        0);
    // The order is cancelled after it was sent, so the fake still routes it and the refusal comes
    // at the import.
    db.execute(QStringLiteral("update norax_ven.pedido set situacao = 'C' where sequencial_pedido = 50005"));

    const Saida s = roda({QStringLiteral("importar")});

    // Exit code 3 means a partial result: order 50004 got its load although 50005 was refused.
    EXPECT_EQ(s.codigo, 3) << s.err.join(u'\n').toStdString();
    const QString romaneio = escalar(db, QStringLiteral("select sequencial_romaneio from norax_ven.pedido "
                                                        "where sequencial_pedido = 50004"))
                                 .toString();
    ASSERT_FALSE(romaneio.isEmpty());
    // The new load first, then the refused orders.
    EXPECT_EQ(s.out, (QStringList{romaneio, QStringLiteral("Pedido\tPlaca\tMensagem"),
                                  QStringLiteral("50005\tRTA 1234\tPedido cancelado")}));
    EXPECT_TRUE(s.err.contains(QStringLiteral("falha: Pedido cancelado")));
}

// Exit code 2 is for a command line that is wrong in itself, such as a missing or misplaced option
// or a number that is not one. Exit code 1 is for a well-formed command that is then refused.
TEST_F(RavexRotasCli, MonitoramentoWordsAndNumbersAreChecked) {
    EXPECT_EQ(roda({QStringLiteral("monitoramento"), QStringLiteral("enviar")}).codigo, 2);
    // This word takes --retorno, so a valid number under --romaneio is still a usage error.
    EXPECT_EQ(roda({QStringLiteral("monitoramento"), QStringLiteral("cancelar-rotas"),
                    QStringLiteral("--romaneio"), QStringLiteral("5")})
                  .codigo,
              2);
    EXPECT_EQ(roda({QStringLiteral("monitoramento"), QStringLiteral("enviar"), QStringLiteral("--romaneio"),
                    QStringLiteral("abc")})
                  .codigo,
              2);
    // Layout 4 takes its routes from Ravex, not from a file.
    const Saida arquivo =
        roda({QStringLiteral("importar"), QStringLiteral("--arquivo"), QStringLiteral("x.txt")});
    EXPECT_EQ(arquivo.codigo, 1);
    EXPECT_EQ(arquivo.err.last(),
              QStringLiteral("erro: A empresa usa o layout 4: as rotas vêm da Ravex, sem arquivo."));
    // A load that does not exist is refused with a message and sends nothing.
    const Saida s = roda({QStringLiteral("monitoramento"), QStringLiteral("enviar"),
                          QStringLiteral("--romaneio"), QStringLiteral("999999")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.last().startsWith(QStringLiteral("falha: Atenção! Romaneio 999999 não encontrado")));
}

// The demo's Ravex answers the routes of a window, the same ones each time it is asked, so a retrieval
// that failed after the answer can be repeated.
TEST_F(RavexRotasCli, TheDemoRavexAnswersTheRoutesOfTheWindowAskedEveryTimeItIsAsked) {
    // This test speaks to the fake directly over HTTP, without the tool, so it checks the fake the
    // other tests rely on.
    httplib::Client cliente("127.0.0.1", porta);
    const auto login = cliente.Post("/api/v1/token", "grant_type=password&username=u&password=p",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    const std::string token = nlohmann::json::parse(login->body)["access_token"];
    const httplib::Headers cabecalhos{{"Authorization", "Bearer " + token}};
    for (const char* numero : {"7001", "7002"})
        ASSERT_TRUE(cliente.Post("/api/v1/pedido", cabecalhos, std::string(R"({"numero":")") + numero + "\"}",
                                 "application/json"));
    const QDateTime agora = QDateTime::currentDateTime();
    // Builds the request path for a window of time. The T and the Z are quoted in the format, so
    // they are copied as plain characters.
    const auto janela = [](const QDateTime& inicio, const QDateTime& fim) {
        const QString formato = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
        return QStringLiteral("/api/v1/rotas?pDataInicial=%1&pDataFinal=%2")
            .arg(inicio.toString(formato), fim.toString(formato))
            .toStdString();
    };
    const std::string hoje = janela(agora.addSecs(-3600), agora.addSecs(3600));
    const auto primeira = cliente.Get(hoje, cabecalhos);
    const auto segunda = cliente.Get(hoje, cabecalhos);
    // The window ends an hour ago, before the two orders were posted. At 12:00 it runs from 12:00
    // yesterday to 11:00 today, while the other one runs from 11:00 to 13:00.
    const auto ontem = cliente.Get(janela(agora.addDays(-1), agora.addSecs(-3600)), cabecalhos);
    // A failed request gives an empty result, so the three are checked before their bodies are
    // read.
    ASSERT_TRUE(primeira && segunda && ontem);
    const auto rotas = nlohmann::json::parse(primeira->body)["data"];
    // The two orders posted above come back together in one route; the last check follows its id
    // to find both.
    ASSERT_EQ(rotas.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(segunda->body)["data"], rotas);
    EXPECT_TRUE(nlohmann::json::parse(ontem->body)["data"].empty());
    const auto pedidos =
        cliente.Get("/api/v1/roteiro/" + std::to_string(rotas[0]["id"].get<long>()) + "/pedidos", cabecalhos);
    ASSERT_TRUE(pedidos);
    EXPECT_EQ(nlohmann::json::parse(pedidos->body)["data"].size(), 2u);
}

} // namespace
