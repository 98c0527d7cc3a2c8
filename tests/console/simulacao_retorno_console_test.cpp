// "Simular" beside "&Processar Retorno": the window of what the import would do, and nothing done.
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "console/simulacao_retorno_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/despejo_tabelas.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class ConsoleSimular : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }
    // The company is set in the database before the window is built, so whatever the window reads
    // while opening already belongs to it. The events are processed so that visibility can be
    // checked at once.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresa) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        QApplication::processEvents();
        return console;
    }

    QTemporaryDir home;
    ScriptedInteraction script;
};

TEST_F(ConsoleSimular, TheButtonShowsTheLoadsAndOrdersAndTheListOfReturnsStaysAsItWas) {
    auto console = abre(2);
    // Fills the list first, to have a row count to compare with at the end.
    console->B_LocalizarClick();
    const int retornos = console->cxGridRota->model()->rowCount();
    // A dump of the import tables taken before the click; the same dump afterwards must be equal,
    // which catches changed rows as well as added ones.
    const QString antes = despejoTabelasImportacao(db);
    ASSERT_TRUE(console->B_SimularRetorno->isVisible());
    EXPECT_EQ(console->B_SimularRetorno->text(), QStringLiteral("Simular"));

    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    QString resumo;
    // The starting values are the opposite of what is expected, so the test fails if the handler
    // below never meets the simulation window.
    int romaneios = -1, pedidos = -1;
    bool recusadosVisiveis = true, resumoVisivel = false;
    // Stands in for the user while the modal window exists. The window has to be shown here,
    // because isVisible is false for a child of a hidden window, and everything is copied out
    // before the handler returns.
    script.onModal = [&](QWidget* janela) {
        auto* simulacao = qobject_cast<TF_SimulacaoRetorno*>(janela);
        if (!simulacao)
            return 0;
        simulacao->show();
        QApplication::processEvents();
        resumo = simulacao->lblResumo->text();
        resumoVisivel = simulacao->lblResumo->isVisible();
        romaneios = simulacao->cxGridRomaneios->model()->rowCount();
        pedidos = simulacao->cxGridPedidos->model()->rowCount();
        recusadosVisiveis = simulacao->cxGridRecusados->isVisible();
        simulacao->hide();
        return 0;
    };
    console->B_SimularRetorno->click();
    QApplication::processEvents();

    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_SimulacaoRetorno")});
    EXPECT_EQ(script.fileDialogs, QStringList{QStringLiteral("|Arquivos de Texto (*.txt)")});
    EXPECT_TRUE(script.messages.isEmpty()); // no confirmation, no word of an import done
    EXPECT_TRUE(resumoVisivel);
    EXPECT_EQ(resumo,
              QStringLiteral("Simulação: a importação criaria 2 romaneio(s) com 7 pedido(s). Nada foi "
                             "gravado."));
    EXPECT_EQ(romaneios, 2);
    EXPECT_EQ(pedidos, 7);
    EXPECT_FALSE(recusadosVisiveis);
    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    // Searches again, since the grid would otherwise still hold the rows of the first search and
    // prove nothing.
    console->B_LocalizarClick();
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), retornos);
}

TEST_F(ConsoleSimular, TheButtonFollowsProcessarRetorno) {
    auto console = abre(4); // layout 1: no return to process
    EXPECT_FALSE(console->B_ProcessarRetorno->isVisible());
    EXPECT_FALSE(console->B_SimularRetorno->isVisible());
}

} // namespace
