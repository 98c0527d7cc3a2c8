/*
 * Drives the initial load page of the console through its real widgets and checks the result in
 * three places: the grid models, the files written under a temporary home, and the messages
 * recorded by the scripted interaction. Each test opens a console for one company, acts on it as a
 * user would, and then compares file content with the rows that were on screen. The company is a
 * setting of the database session, so it has to be set before the window is built. Several counts
 * depend on the demo data loaded before each test.
 */
#include "console/carga_inicial_widget.h"
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using Kind = UserInteraction::Kind;

// The console's "Carga Inicial" page on the demo data: company 1 is PathFind, 2 Roadnet.
class CargaInicialPagina : public DatabaseTest {
protected:
    // The base set-up has to come first because testDb is dereferenced on the next step. The demo
    // data receives the path of home, and the generated files are later looked up under that same
    // path.
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }

    // The window is given only the connection, so the company must already be set on the session
    // when the constructor runs. Clearing the messages last lets a test count only what its own
    // actions produce.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresa) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        console->pgPrincipal->setCurrentWidget(console->tbCargaInicial);
        script.messages.clear();
        return console;
    }

    // A page that is not in the tab widget gives index -1, which Qt reports as not visible, so a
    // missing page and a hidden one read the same.
    static bool visivel(QTabWidget* pages, QWidget* page) {
        return pages->isTabVisible(pages->indexOf(page));
    }

    // Sums the tick column over the model's rows, including those a filter hides. The sum equals
    // the number of ticked rows because a tick is stored as 1, and an empty value adds 0.
    static int marcados(DataGrid* grid) {
        int n = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            n += grid->model()->value(r, QStringLiteral("SELECIONADO")).toInt();
        return n;
    }

    // Company 2 maps to the folder empresa_02. A folder that does not exist gives an empty list,
    // so "nothing was written" can be checked without creating it.
    QStringList arquivos(int empresa) {
        return QDir(home.path() + QStringLiteral("/roteirizacao/empresa_0%1").arg(empresa))
            .entryList(QDir::Files, QDir::Name);
    }

    // Uses EXPECT because the ASSERT macros need a void function. If the file cannot be opened,
    // the test is marked failed and goes on with empty content.
    QByteArray le(int empresa, const QString& nome) {
        QFile arquivo(home.path() + QStringLiteral("/roteirizacao/empresa_0%1/").arg(empresa) + nome);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << nome.toStdString();
        return arquivo.readAll();
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own empty
    // directory and its file counts start from zero.
    QTemporaryDir home;
    ScriptedInteraction script;
};

TEST_F(CargaInicialPagina, PagesFollowTheLayoutAndOpenTheirListOnFirstShow) {
    auto pathfind = abre(1);
    CargaInicialWidget* carga = pathfind->cargaInicial;
    EXPECT_TRUE(visivel(pathfind->pgCargaInicial, pathfind->tbVeiculos));
    EXPECT_EQ(carga->cxGridDBTableView2->model()->rowCount(), 9); // the demo's active groups
    // The vehicle page has not been current yet, so its list is still closed. Making it current on
    // the next line is what fills it.
    EXPECT_EQ(carga->cxGridDBTableView1->model()->rowCount(), 0);
    pathfind->pgCargaInicial->setCurrentWidget(pathfind->tbVeiculos);
    EXPECT_EQ(carga->cxGridDBTableView1->model()->rowCount(), 7); // the active vehicles
    EXPECT_EQ(carga->btnCargaVeiculos->text(), QStringLiteral("Gerar Carga"));
    // The start date is derived from the console's final date: a final date of 31 December in a
    // 365-day year gives 5 January of that year.
    EXPECT_EQ(pathfind->cargaInicial->cxDtInicialCargaDados->date(),
              pathfind->edtDataFinal->date().addDays(-360));

    auto roadnet = abre(2);
    EXPECT_FALSE(visivel(roadnet->pgCargaInicial, roadnet->tbVeiculos));
    EXPECT_TRUE(visivel(roadnet->pgCargaInicial, roadnet->tbProdutos));
    EXPECT_TRUE(visivel(roadnet->pgCargaInicial, roadnet->tbCargaClientes));
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(CargaInicialPagina, LocalizarOnThisPageSearchesTheClientsOnly) {
    auto console = abre(1);
    console->pgCargaInicial->setCurrentWidget(console->tbCargaClientes);
    console->B_LocalizarClick();
    EXPECT_GT(console->cargaInicial->cxGridDBTableView3->model()->rowCount(), 0);
    // A search from the ordinary pages would fill these two lists, so their staying empty shows
    // that the click was routed to the client list alone.
    EXPECT_EQ(console->cxGridPendentes->model()->rowCount(), 0);
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), 0);
}

TEST_F(CargaInicialPagina, ClientLoadWritesThePeriodLastShownAndThenShowsTheTypedOne) {
    auto console = abre(2);
    CargaInicialWidget* carga = console->cargaInicial;
    console->pgCargaInicial->setCurrentWidget(console->tbCargaClientes);
    console->B_LocalizarClick();
    // Must be read before the load, which searches again and replaces the rows this number is
    // compared with.
    const int mostrados = carga->cxGridDBTableView3->model()->rowCount();
    ASSERT_GT(mostrados, 0);

    // A period without orders is typed, and the load is pressed before searching.
    carga->cxDtInicialCargaDados->setDate(QDate(2001, 1, 1));
    carga->cxDtFinalCargaDados->setDate(QDate(2001, 1, 31));
    carga->SpeedButton2->click();
    const QStringList gerados = arquivos(2);
    ASSERT_EQ(gerados.size(), 1);
    EXPECT_TRUE(gerados[0].startsWith(QStringLiteral("REMESSA_CLIENTE-")));
    // Each client takes one line ended by CR LF, so the number of line ends equals the rows shown
    // before the new dates were typed.
    EXPECT_EQ(le(2, gerados[0]).count("\r\n"), mostrados);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    // The load ends by searching with the typed dates, and that month has no orders, so the list
    // is now empty.
    EXPECT_EQ(carga->cxGridDBTableView3->model()->rowCount(), 0);
    EXPECT_TRUE(console->pnlProgressBar->isHidden());
}

TEST_F(CargaInicialPagina, ProductLoadAsksWithTheConsolesCaptionAndWritesTheTickedGroups) {
    auto console = abre(1);
    CargaInicialWidget* carga = console->cargaInicial;
    GridModel* grupos = carga->cxGridDBTableView2->model();
    // Family 1 group 1 ("Queijos"): the demo's two cheeses.
    grupos->setValue(0, QStringLiteral("SELECIONADO"), 1);

    // Declines the first question, so no file may appear. The second click has no answer queued
    // and goes ahead.
    script.answers = {false};
    carga->btnCargaProdutos->click();
    EXPECT_TRUE(arquivos(1).isEmpty());

    script.messages.clear();
    carga->btnCargaProdutos->click();
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0].kind, Kind::Confirmation);
    EXPECT_EQ(script.messages[0].title, QStringLiteral("Integração Pedidos Pathfind"));
    EXPECT_EQ(script.messages[0].text,
              QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?"));
    EXPECT_EQ(script.messages[1].text, QStringLiteral("Arquivo gerado com sucesso!"));
    const QStringList gerados = arquivos(1);
    ASSERT_EQ(gerados.size(), 1);
    const QList<QByteArray> linhas = le(1, gerados[0]).split('\n');
    ASSERT_EQ(linhas.size(), 3); // two lines and the empty rest after the last CR LF
    // The padding between the fields is part of the comparison, so a shifted column fails here.
    // Two letters after "Queijo" are enough to tell the two products apart.
    EXPECT_TRUE(linhas[0].startsWith("10001          1         Queijo Mi"));
    EXPECT_TRUE(linhas[1].startsWith("10002          1         Queijo Mu"));
    EXPECT_TRUE(console->pnlProgressBar->isHidden());
    EXPECT_EQ(marcados(carga->cxGridDBTableView2), 1); // the ticks stay
}

TEST_F(CargaInicialPagina, SelectionButtonsChangeOnlyTheRowsTheGridShows) {
    auto console = abre(1);
    DataGrid* grupos = console->cargaInicial->cxGridDBTableView2;
    grupos->setFilter(QStringLiteral("FAMILIA"), QStringLiteral("Latic"));
    ASSERT_EQ(grupos->displayedRowCount(), 3);
    // The count that follows includes hidden rows, so exactly 3 means that the groups outside the
    // filter were left alone.
    console->tbProdutos->findChild<QToolButton*>(QStringLiteral("btnInverterSelecaoProdutos"))->click();
    EXPECT_EQ(marcados(grupos), 3);
    grupos->clearFilters();
    // With the filter gone all nine groups are inverted: the 3 ticked ones are cleared and the
    // other 6 become ticked.
    console->tbProdutos->findChild<QToolButton*>(QStringLiteral("btnInverterSelecaoProdutos"))->click();
    EXPECT_EQ(marcados(grupos), 6);
    console->tbProdutos->findChild<QToolButton*>(QStringLiteral("btnSelecionarTodosProdutos"))->click();
    EXPECT_EQ(marcados(grupos), 9);
    console->tbProdutos->findChild<QToolButton*>(QStringLiteral("btnDesmarcarTodosProdutos"))->click();
    EXPECT_EQ(marcados(grupos), 0);
    EXPECT_TRUE(console->pnlProgressBar->isHidden());
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(CargaInicialPagina, ClientLoadBeforeAnySearchWritesTheTypedPeriod) {
    auto console = abre(2);
    CargaInicialWidget* carga = console->cargaInicial;
    console->pgCargaInicial->setCurrentWidget(console->tbCargaClientes);
    ASSERT_EQ(carga->cxGridDBTableView3->model()->rowCount(), 0);
    carga->SpeedButton2->click();
    const QStringList gerados = arquivos(2);
    ASSERT_EQ(gerados.size(), 1);
    // Read after the click, since here the load itself fills the list. With no period shown
    // before, the dates in the editors are the ones used.
    const int mostrados = carga->cxGridDBTableView3->model()->rowCount();
    EXPECT_GT(mostrados, 0);
    EXPECT_EQ(le(2, gerados[0]).count("\r\n"), mostrados);
}

} // namespace
