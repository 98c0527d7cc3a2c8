// The windows around Ravex routes: "&Processar Retorno" of a Ravex 2.0 console, and the route details
// window opening the monitoring window on one load or cancelling the routing.
#include "monitoring/ravex_fixture.h"

#include "console/integracao_pedidos_roteirizacao_window.h"
#include "console/roteirizados_detalhes_window.h"
#include "host/database_helpers.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "platform/grid/data_grid_widget.h"

#include <QDateEdit>
#include <QLabel>

#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class JanelaRetornoRavexTest : public RavexTest {
protected:
    void SetUp() override {
        RavexTest::SetUp();
        db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax.permissao_usuario_empresa (usuario, codigo_empresa) VALUES ('postgres', 1);
INSERT INTO norax_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, ponteiro_integracao)
VALUES (20, 10, 'obterRotas', '/rotas?', '2026-12-14 06:00:00'),
       (21, 10, 'obterItensRota', '/roteiro/:id_rota/pedidos', NULL),
       (37, 10, 'cancelarRota', '/roteiro/:roteiro_integracao_ravex/cancelar', NULL),
       (38, 10, 'cancelarPedido', '/roteiro/:roteiro_integracao_ravex/pedidos/cancelar', NULL);
)SQL"));
        ravex.roteiro("/rotas",
                      {200, R"({"success":true,"data":[{"id":9101,"distanciaAjustadaemMetros":"1500",)"
                            R"("veiculo":{"placa":"RTA-1234"}}]})"});
        ravex.roteiro(
            "/roteiro/9101/pedidos",
            {200, R"({"success":true,"data":[{"id":1,"pedido":{"numero":"10001","ordemCarregamento":1}},)"
                  R"({"id":2,"pedido":{"numero":"10002","ordemCarregamento":2}}]})"});
    }

    // What the monitoring window showed while it was modal.
    struct Vista {
        QString memo;
        bool romaneioVisivel = false, operacoesVisiveis = false;
        QString romaneio;
        double sequencialRomaneio = -1;
    };
    void observaMonitoramento(Vista& vista) {
        interacao.onModal = [&vista](QWidget* janela) {
            auto* monitor = qobject_cast<TF_IntegracaoMonitoramentoViagens*>(janela);
            if (!monitor)
                return 0;
            vista.memo = monitor->memoRetorno->toPlainText();
            vista.romaneioVisivel = !monitor->pnlRomaneio->isHidden();
            vista.operacoesVisiveis = !monitor->pnlOperacoes->isHidden();
            vista.romaneio = monitor->lblRomaneio->text();
            vista.sequencialRomaneio = monitor->monitoramento().vSequencialRomaneio;
            return 0;
        };
    }
};

TEST_F(JanelaRetornoRavexTest, ProcessarRetornoOfARavexConsoleRetrievesTheRoutesAndListsTheNewReturn) {
    TF_IntegracaoPedidosRoteirizacao console(db);
    console.show();
    console.edtDataInicial->setDate(DataHoraServidor(db).date().addDays(-1));
    console.edtDataFinal->setDate(DataHoraServidor(db).date());
    console.B_LocalizarClick();
    ASSERT_EQ(console.cxGridRota->model()->rowCount(), 0);
    Vista vista;
    observaMonitoramento(vista);

    console.B_ProcessarRetornoClick();

    EXPECT_EQ(interacao.texts(ScriptedInteraction::Kind::Confirmation),
              QStringList{QStringLiteral("Deseja Confirmar o Processo de Retorno?")});
    EXPECT_EQ(interacao.modalWindows, QStringList{QStringLiteral("F_IntegracaoMonitoramentoViagens")});
    EXPECT_FALSE(vista.romaneioVisivel);
    EXPECT_FALSE(vista.operacoesVisiveis);
    EXPECT_TRUE(vista.memo.contains(QStringLiteral("Roteirização id: 9101 concluída...")));
    EXPECT_EQ(console.cxGridRota->model()->rowCount(), 1);
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL"))
                  .toInt(),
              2);
    EXPECT_TRUE(console.findChildren<TF_IntegracaoMonitoramentoViagens*>().isEmpty());
}

TEST_F(JanelaRetornoRavexTest, RouteDetailsOpenTheMonitoringOnTheFocusedLoadAndCancelTheRouting) {
    monitoramento->btnProcessaRetornoClick();
    const double romaneio = monitoramento->vRomaneiosCriados.value(0);
    ASSERT_GT(romaneio, 0);
    const double retorno = escalar(db,
                                   QStringLiteral("SELECT id_retorno_roteirizador FROM norax_ven.romaneio "
                                                  "WHERE sequencial_romaneio = :r"),
                                   {{QStringLiteral("r"), romaneio}})
                               .toDouble();

    TF_RoteirizadosDetalhes detalhes(db);
    detalhes.setRetorno(retorno);
    detalhes.setParametros(4, 0);
    detalhes.show();
    EXPECT_TRUE(detalhes.b_Monitoramento->isVisible());
    EXPECT_TRUE(detalhes.b_CancelarRotas->isVisible());

    Vista vista;
    observaMonitoramento(vista);
    detalhes.b_Monitoramento->click();
    EXPECT_EQ(interacao.modalWindows, QStringList{QStringLiteral("F_IntegracaoMonitoramentoViagens")});
    EXPECT_DOUBLE_EQ(vista.sequencialRomaneio, romaneio);
    EXPECT_EQ(vista.romaneio, QString::number(qlonglong(romaneio)));
    EXPECT_TRUE(vista.romaneioVisivel);
    EXPECT_TRUE(vista.operacoesVisiveis);

    const size_t antes = ravex.chamadas().size();
    interacao.answers = {false};
    detalhes.b_CancelarRotas->click();
    EXPECT_EQ(ravex.chamadas().size(), antes);
    detalhes.b_CancelarRotas->click();
    EXPECT_EQ(interacao.texts(ScriptedInteraction::Kind::Confirmation).last(),
              QStringLiteral("Atenção! Confirma o cancelamento da roteirização do retorno %1 na Ravex?")
                  .arg(qlonglong(retorno)));
    ASSERT_EQ(ravex.chamadas().size(), antes + 2);
    EXPECT_EQ(ravex.chamadas()[antes].path, "/roteiro/9101/cancelar");
    EXPECT_TRUE(vista.memo.contains(QStringLiteral("Roteirização Cancelada com sucesso...")));

    // Other layouts do not offer the routing cancel.
    detalhes.hide();
    detalhes.setParametros(5, 0);
    detalhes.show();
    EXPECT_FALSE(detalhes.b_CancelarRotas->isVisible());
    EXPECT_TRUE(detalhes.b_Monitoramento->isVisible());
}

} // namespace
