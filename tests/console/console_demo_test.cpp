/*
 * Runs the console's main order cycle on the demo data: searching the lists, importing a return
 * file and generating a shipment. Dialogs do not wait for a user, because the scripted interaction
 * supplies the chosen files and records questions, file dialogs and modal windows. The tests then
 * compare row counts before and after an action, and for a shipment also look in the database and
 * on disk. A search has to come before any action that works on the rows of a list.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "import/importacao_roadnet_rotas_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The console on the demo data, as a user of the demo's companies sees it.
class ConsoleDemo : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }

    // Sets the company on the session before building the window, which is given nothing but the
    // connection. The console stays on the page it opens with.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresa) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        return console;
    }

    // Adds up the tick column straight from the model's stored rows, so the result does not depend
    // on what the grid displays.
    static int marcados(DataGrid* grid) {
        int n = 0;
        for (const QVariantList& row : grid->model()->rows().rows())
            n += row[grid->model()->rows().columnIndex(QStringLiteral("SELECIONADO"))].toInt();
        return n;
    }

    QTemporaryDir home;
    ScriptedInteraction script;
};

TEST_F(ConsoleDemo, SearchReopensOnlyTheActiveListAndDropsTheTicks) {
    auto console = abre(2);
    console->B_LocalizarClick();
    DataGrid* pendentes = console->cxGridPendentes;
    ASSERT_GT(pendentes->model()->rowCount(), 1);
    EXPECT_EQ(console->cxGridEnviados->model()->rowCount(), 0);
    EXPECT_EQ(console->cxGridInconsistentes->model()->rowCount(), 0);
    EXPECT_GT(console->cxGridRota->model()->rowCount(), 0); // the returns follow every search

    // Ticks live in the rows of the open list. The next search loads those rows afresh, which is
    // why the count falls from all of them to zero.
    console->marcaPendentes(TF_IntegracaoPedidosRoteirizacao::Selecionar);
    EXPECT_EQ(marcados(pendentes), pendentes->model()->rowCount());
    console->B_LocalizarClick();
    EXPECT_EQ(marcados(pendentes), 0);

    // The search opens the list of the current page, so the page has to change before the search
    // for the sent orders to load.
    console->pgPedidos->setCurrentWidget(console->tabPedidoEnviado);
    console->B_LocalizarClick();
    EXPECT_GT(console->cxGridEnviados->model()->rowCount(), 0);
    EXPECT_EQ(console->cxGridInconsistentes->model()->rowCount(), 0);
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(ConsoleDemo, ProcessarRetornoImportsTheChosenFileAndListsTheNewReturn) {
    auto console = abre(2);
    console->B_LocalizarClick();
    // Taken before the import so that the new return shows as exactly one more row, however many
    // the demo data holds.
    const int antes = console->cxGridRota->model()->rowCount();
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    console->B_ProcessarRetornoClick();
    EXPECT_EQ(script.fileDialogs, QStringList{QStringLiteral("|Arquivos de Texto (*.txt)")});
    EXPECT_EQ(script.texts(), QStringList({QStringLiteral("Deseja Confirmar o Processo de Retorno?"),
                                           QStringLiteral("Arquivo importado com sucesso!")}));
    EXPECT_TRUE(script.modalWindows.isEmpty()); // only a refused import shows the importer
    // Lets queued events run before the progress panel and the console's children are examined.
    QApplication::processEvents();
    EXPECT_FALSE(console->pnlProgressBar->isVisible());
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), antes + 1);
    EXPECT_TRUE(console->findChildren<TF_ImportacaoRoadnetRotas*>().isEmpty());

    // The same file again: every order is already in a load, so the importer lists them.
    script.messages.clear();
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    // Both start with values that fail the checks below, so the test cannot pass if the modal
    // handler is never called.
    int listadas = -1;
    bool painelNaLista = true;
    // Runs while the importer is open, the one moment its list can be read: the window no longer
    // exists once the click returns. It also notes whether the progress panel still covers the
    // console at that point.
    script.onModal = [&](QWidget* janela) {
        auto* importador = qobject_cast<TF_ImportacaoRoadnetRotas*>(janela);
        listadas = importador ? importador->cxGridInconsistencias->model()->rowCount() : -1;
        painelNaLista = console->pnlProgressBar->isVisible();
        return 0;
    };
    console->B_ProcessarRetornoClick();
    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_ImportacaoRoadnetRotas")});
    EXPECT_GT(listadas, 0);
    EXPECT_FALSE(painelNaLista);
    // Still one more than at the start: the first import added a return and the refused one added
    // none.
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), antes + 1);
    EXPECT_TRUE(console->findChildren<TF_ImportacaoRoadnetRotas*>().isEmpty());
}

TEST_F(ConsoleDemo, ProcessarRetornoCancelledAtTheFileDialogCreatesNoImporter) {
    auto console = abre(2);
    console->B_ProcessarRetornoClick(); // the script cancels the file dialog
    EXPECT_EQ(script.fileDialogs.size(), 1);
    EXPECT_TRUE(script.modalWindows.isEmpty());
    // The confirmation is asked before the file dialog, so it is recorded even though the dialog
    // was cancelled, and no success message follows it.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Deseja Confirmar o Processo de Retorno?")});
}

TEST_F(ConsoleDemo, GerarOnPathfindMovesTheTickedOrdersToTheSentList) {
    auto console = abre(1);
    console->B_LocalizarClick();
    GridModel* pendentes = console->cxGridPendentes->model();
    ASSERT_GE(pendentes->rowCount(), 2);
    // Read now because the order leaves the pending list once it is generated, and row 0 would
    // then be another order.
    const double primeiro = pendentes->value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    pendentes->setValue(0, QStringLiteral("SELECIONADO"), 1);
    const int antes = pendentes->rowCount();
    console->B_GerarClick();
    EXPECT_TRUE(script.texts(UserInteraction::Kind::Error).isEmpty())
        << script.texts().join(u'\n').toStdString();
    // Only one row was ticked, so the list must shrink by exactly one.
    EXPECT_EQ(pendentes->rowCount(), antes - 1);
    EXPECT_TRUE(console->pnlProgressBar->isHidden());
    EXPECT_TRUE(console->cxGridPendentes->isEnabled());
    // The path of the generated file is stored with the order. Reading it back ties the database
    // record to a file that exists under this test's own directory.
    const QString arquivo = escalar(db,
                                    QStringLiteral("select nome_arquivo from norax_ven.pedido_integracao "
                                                   "where sequencial_pedido = :p"),
                                    {{QStringLiteral("p"), primeiro}})
                                .toString();
    EXPECT_TRUE(arquivo.startsWith(home.path())) << arquivo.toStdString();
    EXPECT_TRUE(QFile::exists(arquivo));
}

} // namespace
