// The Ravex 2.0 actions of the command-line tool on the demo company 5, against a fake Ravex.
#include "support/ravex_falso.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Saida {
    int codigo = -1;
    QStringList err;
};

class RavexCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 50"),
            {{QStringLiteral("url"), ravex.url()}});
    }

    Saida roda(const QStringList& comando) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                            QStringLiteral("--empresa"), QStringLiteral("5")} +
                    comando);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }

    QTemporaryDir home;
    RavexFalso ravex{"vale.verde", "demo-ravex-2026"};
};

TEST_F(RavexCli, EnviarSendsTheOrdersAndPrintsTheLogWithItsKinds) {
    const Saida s = roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.err.first(), QStringLiteral("progresso: Integrando Pedido 50001..."));
    EXPECT_TRUE(s.err.contains(QStringLiteral("sucesso: Pedido 50001 integrado com sucesso...")));
    EXPECT_EQ(s.err.last(), QStringLiteral("progresso: ...................................."));
    EXPECT_FALSE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 50001"))
            .isNull());
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select situacao_integracao || nome_arquivo from norax_ven.pedido_integracao "
                              "where sequencial_pedido = 50001"))
                  .toString(),
              QStringLiteral("EAPI"));
    // The order left the pending list, so sending it again is refused as for any order not listed.
    const Saida outra =
        roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001")});
    EXPECT_EQ(outra.codigo, 1);
    EXPECT_EQ(outra.err,
              QStringList{QStringLiteral("erro: Pedido(s) fora da lista de pendentes da empresa no "
                                         "período: 50001.")});
}

TEST_F(RavexCli, FailedOrderEndsWithExitOneAndNoSecretOnStandardError) {
    ravex.roteiro("/pedido", {503, R"({"message":"Serviço indisponível"})"});
    const Saida s = roda({QStringLiteral("enviar"), QStringLiteral("--todos")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(QStringLiteral(
        R"(falha: Atenção! Falha no Envio do Pedido - {"message":"Serviço indisponível"}, verique no console de integração)")))
        << s.err.join(u'\n').toStdString();
    const QString tudo = s.err.join(u'\n');
    EXPECT_FALSE(tudo.contains(QStringLiteral("demo-ravex-2026")));
    EXPECT_FALSE(tudo.contains(QString::fromStdString(ravex.ultimoToken())));
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select count(*) from norax_ven.pedido_integracao where nome_arquivo = 'API'"))
                  .toInt(),
              0);
}

TEST_F(RavexCli, InitialVehicleLoadSendsTheChosenVehicles) {
    const Saida s = roda({QStringLiteral("carga-inicial"), QStringLiteral("veiculos"),
                          QStringLiteral("--codigos"), QStringLiteral("1,3")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.err.count(QStringLiteral("sucesso: Veículo enviado com sucesso...")), 2);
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

TEST_F(RavexCli, OtherLayoutsRefuseTheRavexCommands) {
    QProcess p;
    p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
            {QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
             QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("enviar"),
             QStringLiteral("--todos")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).trimmed(),
              QStringLiteral(
                  "erro: \"enviar\" vale só para o layout 4 (Integração Pedidos Ravex 2.0); a empresa usa o "
                  "layout 5 (Integração Pedidos Roadnet)."));
    EXPECT_TRUE(ravex.recebidas().empty());
}

} // namespace
