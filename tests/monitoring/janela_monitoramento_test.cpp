// The monitoring window offscreen, and the console's "Enviar" of layout 4 opening it.
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "platform/grid/data_grid_widget.h"
#include "ravex_fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

TEST_F(RavexTest, LogLinesShowInTheirColoursBoldExceptBlack) {
    TF_IntegracaoMonitoramentoViagens janela(db);
    janela.monitoramento().vCodigoEmpresa = 1;
    janela.show();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Integração Monitoramento de Viagens"));
    EXPECT_EQ(janela.monitoramento().vIdApi, 10);
    // The console's actions are reached through their handlers only.
    for (const char* nome : {"btnEnviaCarga", "btnProcessaRetorno", "btnCancelaRota", "btnEnviaPedidos"})
        EXPECT_FALSE(janela.findChild<QToolButton*>(QString::fromLatin1(nome))->isVisible()) << nome;
    EXPECT_TRUE(janela.btn_Envia->isVisible());

    janela.exibirLog(QStringLiteral("progresso"), CorLog::Preto);
    janela.exibirLog(QStringLiteral("sucesso"), CorLog::Verde);
    janela.exibirLog(QStringLiteral("falha"), CorLog::Vermelho);
    janela.exibirLog(QStringLiteral("já integrado"), CorLog::Destaque);
    QApplication::processEvents();

    QTextBlock bloco = janela.memoRetorno->document()->begin();
    const QColor cores[] = {Qt::black, QColor(0, 128, 0), Qt::red,
                            janela.palette().color(QPalette::Highlight)};
    const QStringList textos{QStringLiteral("progresso"), QStringLiteral("sucesso"), QStringLiteral("falha"),
                             QStringLiteral("já integrado")};
    for (int i = 0; i < 4; ++i, bloco = bloco.next()) {
        ASSERT_TRUE(bloco.isValid());
        EXPECT_EQ(bloco.text(), textos[i]);
        const QTextCharFormat formato = bloco.begin().fragment().charFormat();
        EXPECT_EQ(formato.foreground().color(), cores[i]) << i;
        EXPECT_EQ(formato.fontWeight(), i == 0 ? QFont::Normal : QFont::Bold) << i;
    }
}

TEST_F(RavexTest, WindowOpenedOnAPathfindLoadShowsItsDriverAndPlate) {
    db.executeScript(QStringLiteral(R"SQL(
UPDATE norax_ven.parametros SET layout_integracao = 'P', id_api_carga_pathfind = 10;
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj) VALUES (301, '456.789.123-45');
INSERT INTO norax_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES (7, 'Roberto Carlos da Silva', 301);
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista)
VALUES (900, 1, 6, 7);
UPDATE norax_ven.pedido SET sequencial_romaneio = 900;
)SQL"));
    TF_IntegracaoMonitoramentoViagens janela(db);
    janela.monitoramento().vCodigoEmpresa = 1;
    janela.monitoramento().vSequencialRomaneio = 900;
    janela.show();
    EXPECT_EQ(janela.lblRomaneio->text(), QStringLiteral("900"));
    EXPECT_EQ(janela.lblCodigo->text(), QStringLiteral("7"));
    EXPECT_EQ(janela.lblNome->text(), QStringLiteral("Roberto Carlos da Silva"));
    EXPECT_EQ(janela.lblPlaca->text(), QStringLiteral("KLM3456"));
    EXPECT_TRUE(janela.pnlOperacoes->isVisible());
}

class ConsoleRavexTest : public RavexTest {
protected:
    void SetUp() override {
        RavexTest::SetUp();
        insere(
            db, QStringLiteral("norax.permissao_usuario_empresa"),
            {{QStringLiteral("usuario"), QStringLiteral("postgres")}, {QStringLiteral("codigo_empresa"), 1}});
        console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        console->edtDataInicial->setDate(QDate(2026, 12, 1));
        console->edtDataFinal->setDate(QDate(2026, 12, 31));
        console->B_LocalizarClick();
    }

    int linhaDoPedido(double pedido) {
        const GridModel* modelo = console->cxGridPendentes->model();
        for (int r = 0; r < modelo->rowCount(); ++r)
            if (modelo->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() == pedido)
                return r;
        return -1;
    }

    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> console;
};

TEST_F(ConsoleRavexTest, EnviarSendsTheTickedOrdersAndShowsTheLogModally) {
    ASSERT_EQ(console->B_Gerar->text(), QStringLiteral("Enviar"));
    const int linha = linhaDoPedido(10001);
    ASSERT_GE(linha, 0);
    ASSERT_GE(linhaDoPedido(10002), 0);
    console->cxGridPendentes->model()->setValue(linha, QStringLiteral("SELECIONADO"), 1);

    QString memo;
    bool paineisOcultos = false;
    interacao.onModal = [&](QWidget* janela) {
        auto* monitor = qobject_cast<TF_IntegracaoMonitoramentoViagens*>(janela);
        if (!monitor)
            return 0;
        memo = monitor->memoRetorno->toPlainText();
        paineisOcultos = monitor->pnlRomaneio->isHidden() && monitor->pnlOperacoes->isHidden();
        return 0;
    };
    console->B_GerarClick();

    EXPECT_EQ(interacao.modalWindows, QStringList{QStringLiteral("F_IntegracaoMonitoramentoViagens")});
    EXPECT_TRUE(paineisOcultos);
    EXPECT_TRUE(memo.contains(QStringLiteral("Pedido 10001 integrado com sucesso...")));
    EXPECT_FALSE(memo.contains(QStringLiteral("10002")));
    // The lists were searched again: the order left the pending list.
    EXPECT_EQ(linhaDoPedido(10001), -1);
    EXPECT_GE(linhaDoPedido(10002), 0);
    EXPECT_TRUE(interacao.messages.isEmpty());
    // The window was released with the action.
    EXPECT_TRUE(console->findChildren<TF_IntegracaoMonitoramentoViagens*>().isEmpty());
}

TEST_F(ConsoleRavexTest, EnviarWithoutATickWarnsAndSendsNothing) {
    console->B_GerarClick();
    EXPECT_EQ(
        interacao.texts(ScriptedInteraction::Kind::Warning),
        QStringList{QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique.")});
    EXPECT_TRUE(interacao.modalWindows.isEmpty());
    EXPECT_TRUE(ravex.recebidas().empty());
}

TEST_F(RavexTest, VehicleLoadOfTheConsoleSendsEachVehicleAndShowsTheLog) {
    QString memo;
    interacao.onModal = [&](QWidget* janela) {
        if (auto* monitor = qobject_cast<TF_IntegracaoMonitoramentoViagens*>(janela))
            memo = monitor->memoRetorno->toPlainText();
        return 0;
    };
    enviaCargaVeiculosRavex(db, 1, {1, 6}, nullptr);
    EXPECT_EQ(interacao.modalWindows, QStringList{QStringLiteral("F_IntegracaoMonitoramentoViagens")});
    EXPECT_EQ(memo.split(u'\n').count(QStringLiteral("Veículo enviado com sucesso...")), 2);
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(id_integracao_ravex) from norax_fro.equipamento")).toInt(),
        2);
}

} // namespace
