// `roteirizacao exportar` runs the tax-registration check the console runs before exporting the
// pending list: its rows on standard output, the blocked client's orders left out.
#include "nfe_manager_simulado.h"
#include "support/fake_http_server.h"
#include "support/test_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class CliConsultaSefaz : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        montaNfeManagerSimulado(manager.server());
        manager.start();
        db.execute(QStringLiteral("update norax_nfe.parametros set edoc_porta = :p"),
                   {{QStringLiteral("p"), QString::number(manager.port())}});
    }

    QTemporaryDir home;
    FakeHttpServer manager;
};

TEST_F(CliConsultaSefaz, ExportAllPrintsTheCheckAndLeavesTheBlockedClientsOrderOut) {
    QProcess p;
    p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
            {QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
             QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar"),
             QStringLiteral("--todos")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
    // The check's rows come first, then the paths of the files the export created.
    const QStringList saida = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    ASSERT_EQ(saida.size(), 8) << saida.join(u'\n').toStdString();
    EXPECT_EQ(saida.mid(0, 4).join(u'\n'), QStringLiteral("Pedido\tCliente\tSituação Sefaz\tBloqueado\n"
                                                          "10004\t    1008-Ana Lúcia\tBLOQUEADO\tSIM\n"
                                                          "10008\t    1001-Ana Lúcia\tHABILITADO\tNÃO\n"
                                                          "10012\t    1009-Ana Lúcia\tHABILITADO\tNÃO"));
    const QStringList bases{QStringLiteral("REMESSA_CLIENTE-"), QStringLiteral("REMESSA_PRODUTO-"),
                            QStringLiteral("REMESSA_PEDIDO-")};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFileInfo(saida[4 + i]).fileName().startsWith(bases[i])) << saida[4 + i].toStdString();
    EXPECT_EQ(saida[7], QString());
    EXPECT_TRUE(err.contains(QStringLiteral("confirmação: Confirma a geração dos Arquivos de Roteirização de "
                                            "Remessa para os pedidos selecionados? [Sim]")))
        << err.toStdString();

    auto enviado = [this](int pedido) {
        return escalar(db,
                       QStringLiteral(
                           "select count(*) from norax_ven.pedido_integracao where sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toInt();
    };
    EXPECT_EQ(enviado(10004), 0);
    EXPECT_EQ(enviado(10008), 1);
    EXPECT_EQ(enviado(10012), 1);
    EXPECT_EQ(enviado(10001), 1);
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "select situacao_sintegra from norax_ven.pedido where sequencial_pedido = 10004"))
            .toString(),
        QStringLiteral("B"));
    // The block and the occurrences are the login user's.
    EXPECT_EQ(escalar(db, QStringLiteral("select string_agg(codigo_cliente || ':' || usuario, ',') "
                                         "from norax_fin.historico_bloqueio_cliente"))
                  .toString(),
              QStringLiteral("1008:logistica"));
    EXPECT_EQ(
        escalar(db, QStringLiteral("select string_agg(codigo_cliente::text, ',' order by codigo_cliente) "
                                   "from norax_fin.ocorrencia_cliente where usuario = 'logistica'"))
            .toString(),
        QStringLiteral("1001,1008"));
    // The password went in the Authorization header only.
    const auto pedidos = manager.requests();
    ASSERT_EQ(pedidos.size(), 2u);
    for (const auto& r : pedidos) {
        EXPECT_EQ(r.header("Authorization"), "Basic bWFuYWdlci5kZW1vOmRlbW8="); // manager.demo:demo
        EXPECT_EQ(r.params.size(), 4u);
        EXPECT_EQ(r.param("grupo"), "demo");
        EXPECT_EQ(r.param("cnpj"), "12.345.678/0001-95");
        EXPECT_EQ(r.param("UF"), "SP");
    }
    EXPECT_FALSE(err.contains(QStringLiteral("bWFuYWdlci5kZW1vOmRlbW8=")));
}

} // namespace
