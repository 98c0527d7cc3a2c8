// The Ravex 2.0 actions of the command-line tool on the demo company 5, against a fake Ravex.
#include "support/ravex_falso.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Both streams are kept, as the import test below checks the printed loads and the messages
// separately.
struct Saida {
    int codigo = -1;
    QStringList out, err;
};

// Fixes the company to 5 and points its integration row at the fake Ravex, whose replies can be
// scripted per path and whose received requests can be examined.
class RavexCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        // Has to come after the demo load, which supplies the row being changed.
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 50"),
            {{QStringLiteral("url"), ravex.url()}});
    }

    // Adds the database and company 5 in front of the command; a test for another company has to
    // start the process itself.
    Saida roda(const QStringList& comando) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                            QStringLiteral("--empresa"), QStringLiteral("5")} +
                    comando);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }

    QTemporaryDir home;
    RavexFalso ravex{"vale.verde", "demo-ravex-2026"};
};

// Follows one order from sending to the rows it leaves, then sends it again to show that it is no
// longer pending.
TEST_F(RavexCli, EnviarSendsTheOrdersAndPrintsTheLogWithItsKinds) {
    const Saida s = roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // Each line starts with the kind of message, so progress and success can be told apart in
    // plain text.
    EXPECT_EQ(s.err.first(), QStringLiteral("progresso: Integrando Pedido 50001..."));
    EXPECT_TRUE(s.err.contains(QStringLiteral("sucesso: Pedido 50001 integrado com sucesso...")));
    EXPECT_EQ(s.err.last(), QStringLiteral("progresso: ...................................."));
    // A successful send stores the Ravex id on the order.
    EXPECT_FALSE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 50001"))
            .isNull());
    // The two columns are joined into one value: "E" from the status and "API" from the file name
    // give "EAPI".
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select situacao_integracao || nome_arquivo from norax_ven.pedido_integracao "
                              "where sequencial_pedido = 50001"))
                  .toString(),
              QStringLiteral("EAPI"));
    // The order left the pending list, so sending it again is refused as for any order not listed.
    const Saida outra =
        roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001")});
    // The refusal happens on the tool's own pending list, and its error is the only line printed.
    EXPECT_EQ(outra.codigo, 1);
    EXPECT_EQ(outra.err,
              QStringList{QStringLiteral("erro: Pedido(s) fora da lista de pendentes da empresa no "
                                         "período: 50001.")});
}

TEST_F(RavexCli, FailedOrderEndsWithExitOneAndNoSecretOnStandardError) {
    // Makes the order path of the fake answer 503, with a body that the tool is expected to repeat
    // in its message.
    ravex.roteiro("/pedido", {503, R"({"message":"Serviço indisponível"})"});
    const Saida s = roda({QStringLiteral("enviar"), QStringLiteral("--todos")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(QStringLiteral(
        R"(falha: Atenção! Falha no Envio do Pedido - {"message":"Serviço indisponível"}, verique no console de integração)")))
        << s.err.join(u'\n').toStdString();
    // The lines are joined so that the two searches below cover the whole of standard error, not
    // just the failure line.
    const QString tudo = s.err.join(u'\n');
    EXPECT_FALSE(tudo.contains(QStringLiteral("demo-ravex-2026")));
    // The session token is created by the fake at run time, so it is asked for here and not
    // written as a constant.
    EXPECT_FALSE(tudo.contains(QString::fromStdString(ravex.ultimoToken())));
    // A failed send must not leave an integration record, which would make the order look sent.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select count(*) from norax_ven.pedido_integracao where nome_arquivo = 'API'"))
                  .toInt(),
              0);
}

// Sends vehicles 1 and 3 by code, then tries one that is not on the list of active vehicles.
TEST_F(RavexCli, InitialVehicleLoadSendsTheChosenVehicles) {
    const Saida s = roda({QStringLiteral("carga-inicial"), QStringLiteral("veiculos"),
                          QStringLiteral("--codigos"), QStringLiteral("1,3")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.err.count(QStringLiteral("sucesso: Veículo enviado com sucesso...")), 2);
    // Lists every vehicle holding a Ravex id, so it proves both that 1 and 3 were stored and that
    // no other was touched.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select string_agg(codigo_equipamento::text, ',' order by codigo_equipamento) "
                              "from norax_fro.equipamento where id_integracao_ravex is not null"))
                  .toString(),
              QStringLiteral("1,3"));
    const Saida inativo = roda({QStringLiteral("carga-inicial"), QStringLiteral("veiculos"),
                                QStringLiteral("--codigos"), QStringLiteral("7")});
    EXPECT_EQ(inativo.codigo, 1);
    EXPECT_EQ(inativo.err,
              QStringList{QStringLiteral("erro: Código(s) fora da lista de veículos ativos: 7.")});
}

// Starts the process directly because `roda` always uses company 5, and this case needs company 2,
// whose layout is a different one.
TEST_F(RavexCli, OtherLayoutsRefuseTheRavexCommands) {
    QProcess p;
    p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
            {QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
             QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("enviar"),
             QStringLiteral("--todos")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    // The whole of standard error is compared, so the refusal must be the only message.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).trimmed(),
              QStringLiteral(
                  "erro: \"enviar\" vale só para o layout 4 (Integração Pedidos Ravex 2.0); a empresa usa o "
                  "layout 5 (Integração Pedidos Roadnet)."));
    // The command was refused before anything was sent to the service.
    EXPECT_TRUE(ravex.recebidas().empty());
}

// A retrieval that refuses an order and then fails: the load made before the failure is printed, then
// the refused order, and the exit code says the retrieval failed.
TEST_F(RavexCli, ImportarPrintsTheLoadsThenTheRefusedOrdersAndExitsOneWhenAFailureFollows) {
    // Order 50005 is cancelled beforehand so that it gets refused while 50001, on the same route,
    // is accepted.
    db.execute(QStringLiteral("update norax_ven.pedido set situacao = 'C' where sequencial_pedido = 50005"));
    // Two routes: the first has a known plate, the second a plate that is not registered, which
    // causes the failure after the first load has been made.
    ravex.roteiro("/rotas",
                  {200, R"({"success":true,"data":[)"
                        R"({"id":9201,"distanciaAjustadaemMetros":1000,"veiculo":{"placa":"RTA 1234"}},)"
                        R"({"id":9202,"distanciaAjustadaemMetros":1000,"veiculo":{"placa":"ZZZ9999"}}]})"});
    ravex.roteiro("/roteiro/9201/", {200, R"({"success":true,"data":[)"
                                          R"({"id":1,"pedido":{"numero":"50001","ordemCarregamento":1}},)"
                                          R"({"id":2,"pedido":{"numero":"50005","ordemCarregamento":2}}]})"});

    const Saida s = roda({QStringLiteral("importar")});

    // A failure outranks refused orders: with only refusals the exit code would be 3.
    EXPECT_EQ(s.codigo, 1) << s.err.join(u'\n').toStdString();
    // The load number is read from the order, since it is assigned during the run.
    const QString romaneio = escalar(db, QStringLiteral("select sequencial_romaneio from norax_ven.pedido "
                                                        "where sequencial_pedido = 50001"))
                                 .toString();
    ASSERT_FALSE(romaneio.isEmpty());
    // The load made before the failure is still printed, followed by the refusal table, so the
    // caller learns what was saved even though the exit code is 1.
    EXPECT_EQ(s.out, (QStringList{romaneio, QStringLiteral("Pedido\tPlaca\tMensagem"),
                                  QStringLiteral("50005\tRTA 1234\tPedido cancelado")}));
    EXPECT_EQ(s.err.last(),
              QStringLiteral("falha: Atenção! Veículo não cadastrado, verifique no console de integração"));
}

} // namespace
