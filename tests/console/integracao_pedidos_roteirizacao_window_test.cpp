/*
 * Drives the order-routing console from the outside: each test fills a test database with
 * companies, permissions and parameters, opens the window on it and reads back captions, tabs,
 * buttons and grids. The window takes its company from the database session, so companies are
 * inserted and the session company is set before it is built. Grid rows, where a test needs them,
 * are put straight into the widgets without running a search. A scripted interaction gives the
 * answers to questions and records messages and file dialogs. Each window is local to a test or a
 * loop turn, so it is destroyed before the fixture's database and script.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "host/database_helpers.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The console on a database with companies the test user may work with.
class Console : public DatabaseTest {
protected:
    // A company reaches the console's list only with a permission row, given here to the login
    // "postgres". With no layout the parameters row is left out altogether, which is a different
    // case from a row whose layout number is unknown.
    void empresa(int codigo, const QString& nome, std::optional<int> layout) {
        insere(db, QStringLiteral("norax_fis.empresa"),
               {{QStringLiteral("codigo_empresa"), codigo}, {QStringLiteral("razao_social"), nome}});
        insere(db, QStringLiteral("norax.permissao_usuario_empresa"),
               {{QStringLiteral("usuario"), QStringLiteral("postgres")},
                {QStringLiteral("codigo_empresa"), codigo}});
        if (layout)
            insere(db, QStringLiteral("norax_ven.parametros"),
                   {{QStringLiteral("codigo_empresa"), codigo},
                    {QStringLiteral("layout_exportacao_dados"), *layout},
                    {QStringLiteral("caminho_gravacao_arquivo_exp"), QStringLiteral("/tmp")},
                    {QStringLiteral("roteirizar_pedidos_filtro"), QStringLiteral("E")}});
    }

    // The session company has to be set before the window is built and shown, since the window
    // opens on that company. The caller owns the window and must have inserted the company first.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresaCorrente = 1) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"),
                   {{QStringLiteral("e"), empresaCorrente}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show(); // runs FormShow once
        return console;
    }

    // Asks for the tab and not for the page, because a page that is not the current one is
    // invisible even when its tab is shown. A page that does not belong to the given widget has
    // index -1 and also reads as hidden.
    static bool tabVisible(QTabWidget* pages, QWidget* page) {
        return pages->isTabVisible(pages->indexOf(page));
    }

    // Searches the whole tree below the parent by object name and type. Throwing on a missing name
    // makes the test fail with that name instead of crashing on a null pointer.
    template <typename T> static T* child(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            throw std::runtime_error(std::string("no child ") + name);
        return found;
    }

    ScriptedInteraction script;
};

// Layout 9 and the company without parameters expect the same result, so an unknown layout must
// behave like a missing one. The companies pile up in one database: on turn 3 the list holds
// three, and the window must still open on number 3.
TEST_F(Console, CaptionAndVisibilityFollowTheCompanysLayout) {
    struct Case {
        std::optional<int> layout; // nullopt: the company has no parameters row
        QString caption;
        bool processarRetorno;
        bool cargaInicial;
        QString gerar;
    };
    const Case cases[] = {
        {1, QStringLiteral("Integração Pedidos Roteirizador"), false, false, QStringLiteral("&Gerar")},
        {2, QStringLiteral("Integração Pedidos - Visilog"), true, false, QStringLiteral("&Gerar")},
        {3, QStringLiteral("Integração Pedidos Pathfind"), true, true, QStringLiteral("&Gerar")},
        {4, QStringLiteral("Integração Pedidos Ravex 2.0"), true, true, QStringLiteral("Enviar")},
        {5, QStringLiteral("Integração Pedidos Roadnet"), true, true, QStringLiteral("&Gerar")},
        {9, QStringLiteral("Integração Roteirização"), false, false, QStringLiteral("&Gerar")},
        {std::nullopt, QStringLiteral("Integração Roteirização"), false, false, QStringLiteral("&Gerar")},
    };
    int codigo = 0;
    for (const Case& c : cases) {
        ++codigo;
        empresa(codigo, QStringLiteral("Empresa %1").arg(codigo), c.layout);
        auto console = abre(codigo);
        // The toolbar lays its buttons out from the event loop: what counts is what is on screen then.
        QApplication::processEvents();
        const std::string label = c.caption.toStdString() + " / " + std::to_string(codigo);
        EXPECT_EQ(console->windowTitle(), c.caption) << label;
        EXPECT_EQ(console->codigoEmpresa(), codigo) << label;
        EXPECT_EQ(console->B_ProcessarRetorno->isVisible(), c.processarRetorno) << label;
        EXPECT_EQ(tabVisible(console->pgPedidos, console->tabPedidoRoteirizado), c.processarRetorno) << label;
        EXPECT_EQ(tabVisible(console->pgPrincipal, console->tbCargaInicial), c.cargaInicial) << label;
        EXPECT_EQ(console->B_Gerar->text(), c.gerar) << label;
        // Only layout 4 hides these two inner tabs, although the outer initial-load tab stays
        // visible for it.
        if (c.layout == 4) {
            EXPECT_FALSE(tabVisible(console->pgCargaInicial, console->tbProdutos));
            EXPECT_FALSE(tabVisible(console->pgCargaInicial, console->tbCargaClientes));
        }
        EXPECT_EQ(console->pgPrincipal->currentWidget(), console->tabPedidos) << label;
        EXPECT_EQ(console->pgPedidos->currentWidget(), console->tabPedidoPendente) << label;
        // isHidden reads the panel's own flag, so the check does not pass merely because some
        // parent is not on screen.
        EXPECT_TRUE(console->pnlProgressBar->isHidden()) << label;
    }
}

TEST_F(Console, ChangingCompanyFollowsItsLayoutButKeepsTheFirstCaption) {
    empresa(1, QStringLiteral("Alfa"), 3);
    empresa(2, QStringLiteral("Beta"), 1);
    auto console = abre(1);
    ASSERT_EQ(console->cmbEmpresa->count(), 2);
    EXPECT_EQ(console->cmbEmpresa->itemText(0).trimmed(), QStringLiteral("01 - Alfa"));
    // Setting the index in code closes no popup, so the close-up handler is called by hand to
    // apply the new company.
    console->cmbEmpresa->setCurrentIndex(1);
    console->cmbEmpresaCloseUp();
    QApplication::processEvents();
    EXPECT_EQ(console->codigoEmpresa(), 2);
    // Still the caption of layout 3, on which the window was opened; only the button and the tabs
    // move to layout 1.
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Integração Pedidos Pathfind"));
    EXPECT_FALSE(console->B_ProcessarRetorno->isVisible());
    EXPECT_FALSE(tabVisible(console->pgPedidos, console->tabPedidoRoteirizado));
    EXPECT_FALSE(tabVisible(console->pgPrincipal, console->tbCargaInicial));
    // And back: the button returns with a layout that imports.
    console->cmbEmpresa->setCurrentIndex(0);
    console->cmbEmpresaCloseUp();
    QApplication::processEvents();
    EXPECT_TRUE(console->B_ProcessarRetorno->isVisible());
}

TEST_F(Console, CompanyListLeavesOutCompaniesWithoutPermission) {
    empresa(1, QStringLiteral("Alfa"), 3);
    // Inserted without the fixture's helper, so that company 2 gets no permission row.
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 2},
            {QStringLiteral("razao_social"), QStringLiteral("Sem acesso")}});
    auto console = abre(1);
    ASSERT_EQ(console->cmbEmpresa->count(), 1);
    EXPECT_EQ(console->cmbEmpresa->itemData(0).toDouble(), 1.0);
}

// Both ends count: today minus 30 days up to today makes 31 days. The date comes from the database
// server, whose clock may differ from the local one.
TEST_F(Console, DefaultPeriodIsTheThirtyOneDaysEndingOnTheServerDate) {
    empresa(1, QStringLiteral("Alfa"), 3);
    auto console = abre(1);
    const QDate hoje = DataHoraServidor(db).date();
    EXPECT_EQ(console->edtDataFinal->date(), hoje);
    EXPECT_EQ(console->edtDataInicial->date(), hoje.addDays(-30));
    EXPECT_EQ(console->edtDataInicial->date().daysTo(console->edtDataFinal->date()) + 1, 31);
}

// Builds the minimum a grid needs for the selection tests: the mark, starting at 0, the order
// number, the client name used by the filter, and a status.
db::Result pedidos(const QList<std::pair<int, QString>>& linhas) {
    QList<QVariantList> rows;
    for (const auto& [pedido, cliente] : linhas)
        rows.append({0, double(pedido), cliente, QStringLiteral("A")});
    return db::Result({QStringLiteral("SELECIONADO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                       QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("SITUACAO")},
                      rows);
}

// Reads the marks from the model's rows, so the result does not depend on what the grid paints.
QList<int> marcados(DataGrid* grid) {
    QList<int> out;
    const db::Result& rows = grid->model()->rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, QStringLiteral("SELECIONADO")).toDouble() == 1)
            out << rows.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
    return out;
}

TEST_F(Console, SelectionButtonsTouchOnlyTheRowsTheFilterShows) {
    empresa(1, QStringLiteral("Alfa"), 3);
    auto console = abre(1);
    // The same three buttons exist for both grids; those of the second have the suffix in their
    // object names, as in "b_SelecionarTodosEnviados".
    for (auto [grid, suffix] :
         {std::pair{console->cxGridPendentes, ""}, std::pair{console->cxGridEnviados, "Enviados"}}) {
        grid->setRows(pedidos(
            {{10, QStringLiteral("Ana")}, {11, QStringLiteral("Bruno")}, {12, QStringLiteral("Ana Maria")}}));
        grid->setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("ana"));
        auto click = [&](const char* name) {
            child<QToolButton>(console.get(), (std::string(name) + suffix).c_str())->click();
        };
        click("b_SelecionarTodos");
        EXPECT_EQ(marcados(grid), QList<int>({10, 12})) << suffix;
        // With the filter gone, inverting flips all three rows: 10 and 12 lose their mark and 11
        // gains one. Had the first button marked the hidden row too, 11 would be missing here.
        grid->clearFilters();
        click("b_InverterSelecao");
        EXPECT_EQ(marcados(grid), QList<int>({11})) << suffix;
        click("b_DesmarcarTodos");
        EXPECT_TRUE(marcados(grid).isEmpty()) << suffix;
    }
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(Console, PrintOfAnEmptyInconsistentListWarnsAndShowsNoPreview) {
    empresa(1, QStringLiteral("Alfa"), 3);
    auto console = abre(1);
    child<QToolButton>(console.get(), "SpeedButton3")->click();
    EXPECT_EQ(
        script.texts(UserInteraction::Kind::Warning),
        QStringList{QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão")});
    EXPECT_TRUE(console->findChildren<QPrintPreviewDialog*>().isEmpty());

    // One row is enough to let the same button go on to the preview.
    console->cxGridInconsistentes->setRows(pedidos({{10, QStringLiteral("Ana")}}));
    child<QToolButton>(console.get(), "SpeedButton3")->click();
    const auto previews = console->findChildren<QPrintPreviewDialog*>();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.first()->isVisible());
    // A preview that is not modal lets click() return while it is open, so the test can examine it
    // and close it.
    EXPECT_FALSE(previews.first()->isModal());
    EXPECT_TRUE(previews.first()->isMaximized());
    previews.first()->close();
    // Still the single warning of the first click.
    EXPECT_EQ(script.messages.size(), 1);
}

TEST_F(Console, SpreadsheetButtonsDoNothingOnAnEmptyList) {
    empresa(1, QStringLiteral("Alfa"), 3);
    auto console = abre(1);
    child<QToolButton>(console.get(), "btnExportaExcel")->click();
    child<QToolButton>(console.get(), "SpeedButton1")->click();
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_TRUE(script.messages.isEmpty());
}

// The handler is called directly, as layout 1 hides its button. The answers are used up in order:
// the first call stops at No, the second passes the question and must still open no file dialog.
TEST_F(Console, ProcessarRetornoAnsweredNoOrOnALayoutWithoutImportDoesNothing) {
    empresa(1, QStringLiteral("Alfa"), 1);
    auto console = abre(1);
    script.answers = {false, true};
    console->B_ProcessarRetornoClick(); // No
    console->B_ProcessarRetornoClick(); // Yes, but layout 1 imports nothing
    EXPECT_EQ(script.texts(), QStringList(2, QStringLiteral("Deseja Confirmar o Processo de Retorno?")));
    EXPECT_TRUE(script.fileDialogs.isEmpty());
}

} // namespace
