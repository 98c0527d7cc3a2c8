// Route retrieval and the invoiced trip of the command-line tool on the demo company 5, against the
// demo's own fake Ravex: orders sent come back as a route, the load's trip goes and is cancelled.
#include "ravex_simulado.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

namespace {

struct Saida {
    int codigo = -1;
    QStringList out, err;
};

class RavexRotasCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ravexSimulado().monta(servidor);
        const int porta = servidor.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { servidor.listen_after_bind(); });
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 50"),
            {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(porta)}});
    }
    void TearDown() override {
        servidor.stop();
        thread.join();
        DatabaseTest::TearDown();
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
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }
    QString texto(const QString& sql) { return escalar(db, sql).toString(); }

    QTemporaryDir home;
    httplib::Server servidor;
    std::thread thread;
};

TEST_F(RavexRotasCli, SentOrdersComeBackAsALoadWhoseTripIsSentAndCancelled) {
    ASSERT_EQ(
        roda({QStringLiteral("enviar"), QStringLiteral("--pedidos"), QStringLiteral("50001,50002,50003")})
            .codigo,
        0);

    const Saida importar = roda({QStringLiteral("importar")});
    ASSERT_EQ(importar.codigo, 0) << importar.err.join(u'\n').toStdString();
    ASSERT_EQ(importar.out.size(), 1);
    const QString romaneio = importar.out.first();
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
    EXPECT_TRUE(importar.err.contains(QStringLiteral("progresso: Rotas Localizadas")));

    const Saida envia = roda(
        {QStringLiteral("monitoramento"), QStringLiteral("enviar"), QStringLiteral("--romaneio"), romaneio});
    ASSERT_EQ(envia.codigo, 0) << envia.err.join(u'\n').toStdString();
    EXPECT_EQ(envia.err.last(), QStringLiteral("sucesso: Notas Fiscal Concluída"));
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
    EXPECT_EQ(texto(ids), QStringLiteral("0|0|0|0/%1").arg(itens));
    EXPECT_GT(escalar(db, QStringLiteral("select count(*) from norax_mat.integracao_log l join "
                                         "norax_mat.integracao_recurso r using (id_integracao_recurso) "
                                         "where r.nome_recurso = 'cancelarViagemFaturada'"))
                  .toInt(),
              0);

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
    db.execute(QStringLiteral("update norax_ven.pedido set situacao = 'C' where sequencial_pedido = 50005"));

    const Saida s = roda({QStringLiteral("importar")});

    EXPECT_EQ(s.codigo, 3) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.out, (QStringList{QStringLiteral("Pedido\tPlaca\tMensagem"),
                                  QStringLiteral("50005\tRTA 1234\tPedido cancelado")}));
    EXPECT_TRUE(s.err.contains(QStringLiteral("falha: Pedido cancelado")));
    EXPECT_FALSE(escalar(db, QStringLiteral("select sequencial_romaneio from norax_ven.pedido "
                                            "where sequencial_pedido = 50004"))
                     .isNull());
}

TEST_F(RavexRotasCli, MonitoramentoWordsAndNumbersAreChecked) {
    EXPECT_EQ(roda({QStringLiteral("monitoramento"), QStringLiteral("enviar")}).codigo, 2);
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

} // namespace
