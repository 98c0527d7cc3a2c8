// The grid component: formats, the tick column, sorting, filters, groups, footer, colours and the
// walk in display order, through its API and through the real view clicked offscreen.
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_translation.h"
#include "support/test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Name of the tick field, shared by the column list, the sample rows and the filter editor lookup
// ("filtro_" plus the field), so the tests that use it follow a change made here. The database and
// volume tests spell the name out themselves.
const QString campoTick = QStringLiteral("SELECIONADO");

// Column list used by most fixture tests. Its order matters: tests address columns by position,
// such as 5 for "Peso", 6 for "Volumes" and 7 for the hidden "Situação", so a column inserted in
// the middle shifts those numbers. Only the first entry sets the fifth value, which makes it the
// tick column.
QList<GridColumn> colunas() {
    return {
        {campoTick, QString(), true, QString(), true},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
        {QStringLiteral("CIDADE"), QStringLiteral("Cidade")},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão")},
        {QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")},
        {QStringLiteral("TOTAL_QTDE"), QStringLiteral("Volumes"), true, QStringLiteral("##,##0")},
        {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), false},
    };
}

// Builds a 2024 date, in May and at midnight unless told otherwise. Midnight is significant:
// without a mask the formatter leaves the time out for it, so dia(2) shows as "02/05/2024" while
// dia(3, 5, 10, 30) also shows its time.
QDateTime dia(int d, int m = 5, int hora = 0, int minuto = 0) {
    return QDateTime(QDate(2024, m, d), QTime(hora, minuto));
}

// Rows as a search brings them: the tick column comes as 0 from the query.
db::Result pedidos() {
    // Field names in the order in which each row below lists its values. Other tests reuse this
    // list through pedidos().columns() to build results of the same shape.
    const QStringList campos = {campoTick,
                                QStringLiteral("SEQUENCIAL_PEDIDO"),
                                QStringLiteral("RAZAO_SOCIAL"),
                                QStringLiteral("CIDADE"),
                                QStringLiteral("DATA_EMISSAO"),
                                QStringLiteral("TOTAL_PESO"),
                                QStringLiteral("TOTAL_QTDE"),
                                QStringLiteral("SITUACAO")};
    // Each row is here for a case: 104 has a null date and a weight that rounds up to 100.000,00,
    // 105 has null weight and volumes, a time of day and an accented name, 106 has a lower-case
    // name, and 103 falls in April. Orders 101 to 106 sit at model rows 0 to 5, and many expected
    // lists below are worked out from these values.
    QList<QVariantList> linhas = {
        {qlonglong(0), 101.0, QStringLiteral("Alfa Ltda"), QStringLiteral("Campinas"), dia(2), 1234.5, 10.0,
         QStringLiteral("A")},
        {qlonglong(0), 102.0, QStringLiteral("Beta SA"), QStringLiteral("Santos"), dia(1), 10.0, 2.0,
         QStringLiteral("C")},
        {qlonglong(0), 103.0, QStringLiteral("Gama ME"), QStringLiteral("Campinas"), dia(30, 4), 0.25, 1.0,
         QStringLiteral("A")},
        {qlonglong(0), 104.0, QStringLiteral("Delta"), QStringLiteral("São Paulo"), QVariant(), 99999.999,
         1234.0, QStringLiteral("A")},
        {qlonglong(0), 105.0, QStringLiteral("Épsilon"), QStringLiteral("Santos"), dia(3, 5, 10, 30),
         QVariant(), QVariant(), QStringLiteral("C")},
        {qlonglong(0), 106.0, QStringLiteral("zeta"), QStringLiteral("Campinas"), dia(3), 5.0, 3.0,
         QStringLiteral("A")},
    };
    return db::Result(campos, linhas);
}

// Fixture holding a grid already loaded with the sample orders but not yet shown. Tests that only
// use the API work on it as it is; those that send clicks or read pixels call mostra() first. The
// helpers translate between model rows, which stay the same under sorting, filtering and grouping,
// and order numbers, which make the expected lists readable.
class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setObjectName(QStringLiteral("cxGridPendentes"));
        grid.resize(900, 320);
        grid.setColumns(colunas());
        grid.setRows(pedidos());
    }
    // Shows the grid and waits until the window system has exposed it, then lets pending events
    // run so that the layout is settled before a test computes click positions or grabs an image.
    void mostra() {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QApplication::processEvents();
    }
    // Finds the model row of an order by scanning the model, not the view, so the answer is the
    // same whatever is sorted, filtered or grouped. Comparing doubles with == is exact here
    // because the order numbers are whole. Gives -1 when no row matches.
    int linhaDoPedido(double pedido) const {
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            if (grid.model()->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() == pedido)
                return r;
        return -1;
    }
    // Order numbers in the sequence the grid walks them. Group headers do not appear, since
    // displayedRows() gives only data rows.
    QList<double> pedidosExibidos() const {
        QList<double> out;
        for (int row : grid.displayedRows())
            out << grid.model()->value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        return out;
    }
    QVariant tick(int row) const { return grid.model()->value(row, campoTick); }
    // Clicks the centre of a cell as a user would. The cell is scrolled into view first because
    // visualRect() is relative to the viewport, and a click outside the visible area would miss
    // it. In a grouped grid the row's group must be expanded, or the cell has no rectangle to
    // click.
    void clica(int row, const QString& campo) {
        const QModelIndex index = grid.viewIndex(row, campo);
        ASSERT_TRUE(index.isValid());
        grid.view()->scrollTo(index);
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                          grid.view()->visualRect(index).center());
    }

    DataGrid grid;
};

TEST(GridFormats, MasksWithTheWorkstationsSeparators) {
    struct Caso {
        double valor;
        const char* mascara;
        const char* esperado;
    };
    // The masks use ',' for thousands and '.' for decimals, while the output uses the Brazilian
    // separators. Rounding comes before grouping, so 99999.999 becomes 100.000,00, and -0.001
    // rounds to zero and loses its sign. '0' forces a digit and '#' does not: 0.5 under "#.##"
    // gives ",5". Sections after ';' serve negative and zero values, so -2 under "0;(0)" gives
    // "(2)". Text outside the digits, quoted or not, is kept.
    const Caso casos[] = {
        {1234.5, "##,##0.00", "1.234,50"},
        {99999.999, "##,##0.00", "100.000,00"},
        {0.25, "##,##0.00", "0,25"},
        {-1234.5, "##,##0.00", "-1.234,50"},
        {-0.001, "##,##0.00", "0,00"},
        {1234, "##,##0", "1.234"},
        {1234567, "##,##0", "1.234.567"},
        {2.6, "##,##0", "3"},
        {1234, "Total:,0", "Total:1.234"},
        {5, "Total:,0", "Total:5"},
        {1234, "##0", "1234"},
        {0.5, "#.##", ",5"},
        {1.5, "0.0#", "1,5"},
        {1.25, "0.0#", "1,25"},
        {7, "000", "007"},
        {2.5, "", "2,5"},
        {3, "", "3"},
        {-2, "0;(0)", "(2)"},
        {0, "0.00;-0.00;zero", "zero"},
        {12.5, "\"R$ \"#,##0.00", "R$ 12,50"},
    };
    // The mask and value are added to the failure message, since one loop covers the whole table
    // and the line number alone would not tell which case failed.
    for (const Caso& caso : casos)
        EXPECT_EQ(formatWithMask(caso.valor, QString::fromUtf8(caso.mascara)),
                  QString::fromUtf8(caso.esperado))
            << caso.mascara << " " << caso.valor;
    // With an empty mask the time appears only when it is not midnight, which this line and the
    // next one check as a pair.
    EXPECT_EQ(formatDateWithMask(dia(2), {}), QStringLiteral("02/05/2024"));
    EXPECT_EQ(formatDateWithMask(dia(2, 5, 9, 5), {}), QStringLiteral("02/05/2024 09:05:00"));
    EXPECT_EQ(formatDateWithMask(dia(2, 5, 9, 5), QStringLiteral("dd/mm/yyyy hh:nn")),
              QStringLiteral("02/05/2024 09:05"));
    // "mm" means the month in the date part but minutes right after "hh", so the same letters
    // yield 05 twice here for different reasons: May, and five minutes past nine.
    EXPECT_EQ(formatDateWithMask(dia(2, 5, 9, 5), QStringLiteral("dd/mm/yy hh:mm")),
              QStringLiteral("02/05/24 09:05"));
}

// Checks text both through displayText() and through data(), the path the view itself uses. Nulls
// must come out as empty text, not as zero or a default date.
TEST_F(DataGridTest, ShowsCaptionsFormatsAndDates) {
    const GridModel& m = *grid.model();
    EXPECT_EQ(m.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Peso"));
    EXPECT_EQ(m.displayText(linhaDoPedido(101), 5), QStringLiteral("1.234,50"));
    EXPECT_EQ(m.displayText(linhaDoPedido(104), 5), QStringLiteral("100.000,00"));
    EXPECT_EQ(m.displayText(linhaDoPedido(104), 6), QStringLiteral("1.234"));
    EXPECT_EQ(m.displayText(linhaDoPedido(101), 1), QStringLiteral("101"));
    EXPECT_EQ(m.displayText(linhaDoPedido(101), 4), QStringLiteral("02/05/2024"));
    EXPECT_EQ(m.displayText(linhaDoPedido(105), 4), QStringLiteral("03/05/2024 10:30:00"));
    EXPECT_EQ(m.displayText(linhaDoPedido(104), 4), QString()); // null
    EXPECT_EQ(m.displayText(linhaDoPedido(105), 5), QString());
    EXPECT_EQ(m.data(m.index(0, 5), Qt::DisplayRole).toString(), QStringLiteral("1.234,50"));
    // The alignment role also carries vertical flags, so it is masked down to the horizontal part
    // before comparing. Numbers go right and text goes left.
    EXPECT_EQ(m.data(m.index(0, 5), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));

    // The hidden column is in the model (readable) but not among the visible ones.
    EXPECT_EQ(m.value(linhaDoPedido(102), QStringLiteral("situacao")).toString(), QStringLiteral("C"));
    QStringList visiveis;
    for (const GridColumn& c : grid.visibleColumns())
        visiveis << c.field;
    // The expected list is in display order and leaves out only SITUACAO, the one column created
    // hidden.
    EXPECT_EQ(visiveis,
              (QStringList{campoTick, QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("CIDADE"), QStringLiteral("DATA_EMISSAO"),
                           QStringLiteral("TOTAL_PESO"), QStringLiteral("TOTAL_QTDE")}));
    EXPECT_TRUE(grid.view()->isColumnHidden(7));
    EXPECT_EQ(grid.columnWidth(QStringLiteral("SITUACAO")), 0);
}

TEST_F(DataGridTest, TheTickColumnStartsAtZeroAndIsAddedWhenTheRowsLackIt) {
    db::Result comTicks = pedidos();
    // Ticks the first row in the incoming result itself, to prove that loading resets the tick
    // instead of taking over the value it was given.
    comTicks.setValue(0, campoTick, qlonglong(1));
    grid.setRows(comTicks);
    EXPECT_EQ(tick(0).toInt(), 0); // a search drops the ticks

    // The result here has a single field, while the column list asks for eight. The grid must add
    // the missing tick field and fill it with 0, otherwise there would be nowhere to store a tick.
    // The second row is read so that the filling is checked beyond the first one.
    DataGrid semCampo;
    semCampo.setColumns(colunas());
    semCampo.setRows(db::Result({QStringLiteral("SEQUENCIAL_PEDIDO")}, {{1.0}, {2.0}}));
    EXPECT_TRUE(semCampo.model()->rows().hasColumn(campoTick));
    EXPECT_EQ(semCampo.model()->value(1, campoTick).toDouble(), 0.0);
}

TEST_F(DataGridTest, AClickInTheTickCellPostsAtOnceAndOnlyThere) {
    mostra();
    const int row = linhaDoPedido(103);
    clica(row, campoTick);
    // The value is already in the model right after the click: no focus change or editor commit is
    // needed to post it.
    EXPECT_EQ(tick(row).toInt(), 1);
    EXPECT_EQ(tick(row).typeId(), QMetaType::LongLong); // the field keeps its kind
    EXPECT_EQ(grid.model()->rows().value(row, campoTick).toInt(), 1);
    EXPECT_EQ(grid.focusedRow(), row);
    clica(row, campoTick);
    EXPECT_EQ(tick(row).toInt(), 0);
    // Other cells are read-only: a click selects, a double click edits nothing.
    clica(row, QStringLiteral("RAZAO_SOCIAL"));
    // A double click is what would normally open an editor in a Qt item view, so this proves none
    // changes the text or the tick.
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {},
                       grid.view()->visualRect(grid.viewIndex(row, QStringLiteral("RAZAO_SOCIAL"))).center());
    EXPECT_EQ(tick(row).toInt(), 0);
    EXPECT_EQ(grid.model()->value(row, QStringLiteral("RAZAO_SOCIAL")).toString(), QStringLiteral("Gama ME"));
    // Even a direct write through the model's edit path is refused for an ordinary column, so the
    // protection does not depend on the view.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(row, 2), QStringLiteral("x"), Qt::EditRole));
    // Space on the focused row ticks it too.
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(tick(row).toInt(), 0); // the current cell is "Razão Social", not the tick
    // Space acts on the current cell, not on the row as a whole, so the current index has to be
    // put on the tick cell before the key has an effect.
    grid.view()->setCurrentIndex(grid.viewIndex(row, campoTick));
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(tick(row).toInt(), 1);
}

TEST_F(DataGridTest, TheTickColumnCannotBeFilteredOrMoved) {
    // The filter call on the tick field is ignored: no filter is recorded, all six rows stay, and
    // no editor exists for that column in the filter row.
    grid.setFilter(campoTick, QStringLiteral("1"));
    EXPECT_FALSE(grid.hasFilters());
    EXPECT_EQ(grid.displayedRows().size(), 6);
    EXPECT_EQ(grid.view()->findChild<QLineEdit*>(QStringLiteral("filtro_") + campoTick), nullptr);

    // moveSection() takes visual positions, while visualIndex() turns a logical column into one.
    // The tick is logical column 0 and must return to visual position 0 after either move.
    QHeaderView* header = grid.view()->header();
    header->moveSection(0, 3); // the tick dragged to the right
    EXPECT_EQ(header->visualIndex(0), 0);
    // CIDADE is logical column 3. It is dropped at position 0, the tick goes back in front of it,
    // and CIDADE ends up at position 1, so only the tick's displacement is undone.
    header->moveSection(header->visualIndex(3), 0); // another column dragged before it
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(grid.visibleColumns().first().field, campoTick);
    EXPECT_EQ(grid.visibleColumns().at(1).field, QStringLiteral("CIDADE")); // that move stays
}

TEST_F(DataGridTest, SortingByHeaderClickAndByCall) {
    mostra();
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 102, 103, 104, 105, 106})); // the dataset's order
    QHeaderView* header = grid.view()->header();
    // Horizontal centre of the "Peso" header, away from the section edges, where a press would
    // begin a resize instead of a sort.
    const int x = header->sectionViewportPosition(5) + header->sectionSize(5) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 6));
    EXPECT_EQ(grid.sortField(), QStringLiteral("TOTAL_PESO"));
    EXPECT_EQ(pedidosExibidos(), (QList<double>{105, 103, 106, 102, 101, 104})); // empty first, numeric order
    // A second click on the same header reverses the order, so the null weight of 105 moves from
    // the first place to the last.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 6));
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(pedidosExibidos(), (QList<double>{104, 101, 102, 106, 103, 105}));

    // "Épsilon" falls between "Delta" and "Gama", and lower-case "zeta" comes last. A comparison
    // by character codes would put the accented name after "zeta".
    grid.sortBy(QStringLiteral("RAZAO_SOCIAL"), Qt::AscendingOrder); // Portuguese order, ignoring case
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 102, 104, 105, 103, 106}));
    // The null date of 104 comes first, then 30/04, 01/05 and 02/05. Orders 106 and 105 share the
    // day 03/05 and are told apart by the time, midnight before 10:30.
    grid.sortBy(QStringLiteral("DATA_EMISSAO"), Qt::AscendingOrder);
    EXPECT_EQ(pedidosExibidos(), (QList<double>{104, 103, 102, 101, 106, 105}));
    // Clearing the sort restores the order in which the rows were loaded, not the last sorted one.
    grid.clearSort();
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 102, 103, 104, 105, 106}));
    EXPECT_TRUE(grid.sortField().isEmpty());
}

TEST_F(DataGridTest, FiltersMatchTheShownTextIgnoringCase) {
    // Filters look for the typed text anywhere in the cell. Each field keeps its own filter and a
    // row must pass them all, so the second filter below narrows the three Campinas rows down to
    // 101.
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("CAMP"));
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 103, 106}));
    grid.setFilter(QStringLiteral("TOTAL_PESO"), QStringLiteral("1.234,5")); // as shown, with separators
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101}));
    EXPECT_EQ(grid.filter(QStringLiteral("cidade")), QStringLiteral("CAMP"));
    // An empty text removes the filter of that one field and leaves the others.
    grid.setFilter(QStringLiteral("TOTAL_PESO"), {});
    // Orders 105 and 106 both show "03/05", but the Campinas filter is still active and 105 is in
    // Santos, so only 106 remains.
    grid.setFilter(QStringLiteral("DATA_EMISSAO"), QStringLiteral("03/05"));
    EXPECT_EQ(pedidosExibidos(), (QList<double>{106}));
    grid.clearFilters();
    EXPECT_EQ(grid.displayedRows().size(), 6);
    // A new search keeps the filter the user typed.
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("santos"));
    grid.setRows(pedidos());
    EXPECT_EQ(pedidosExibidos(), (QList<double>{102, 105}));
}

TEST_F(DataGridTest, TheFilterRowFiltersAsTheUserTypes) {
    mostra();
    // Editors are found by object name, "filtro_" followed by the field, so that name is part of
    // what the tests rely on.
    auto* editor = grid.view()->findChild<QLineEdit*>(QStringLiteral("filtro_CIDADE"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->placeholderText(), QStringLiteral("Filtrar"));
    QTest::keyClicks(editor, QStringLiteral("paulo"));
    // Return applies the typed filter at once, which is why the next line compares directly
    // instead of waiting.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(pedidosExibidos(), (QList<double>{104}));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTRY_COMPARE(pedidosExibidos(), (QList<double>{104})); // "paul" still matches, after the pause
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("SANTOS"));
    // Without Return the filter is applied after a short pause in the typing, so the check polls
    // until the rows change. The selected text was replaced by the typing, leaving just "SANTOS"
    // in the editor.
    QTRY_COMPARE(pedidosExibidos(), (QList<double>{102, 105}));
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("camp")); // a call shows in the editor
    EXPECT_EQ(editor->text(), QStringLiteral("camp"));
    grid.setFilterRowVisible(false);
    EXPECT_FALSE(editor->isVisible());
}

// Combines the three features to pin down their order: the filter decides which rows exist,
// grouping gathers them, and the sort arranges the rows inside each group.
TEST_F(DataGridTest, DisplayOrderWithSortFilterAndGroupsWalksOnlyWhatIsShown) {
    grid.sortBy(QStringLiteral("SEQUENCIAL_PEDIDO"), Qt::DescendingOrder);
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("a")); // all but "Épsilon"
    grid.setGroupBy(QStringLiteral("CIDADE"));
    EXPECT_EQ(grid.groupBy(), QStringLiteral("CIDADE"));
    // Groups in the value's order, rows inside sorted; collapsed groups are walked as expanded.
    EXPECT_EQ(pedidosExibidos(), (QList<double>{106, 103, 101, 102, 104}));
    QStringList grupos;
    // A line with a negative row is a group header and carries the text to show. The number in
    // parentheses counts the rows that passed the filter, so Santos shows 1 although it has two
    // orders.
    for (const DataGrid::Line& line : grid.displayedLines())
        if (line.row < 0)
            grupos << line.groupText;
    EXPECT_EQ(grupos,
              (QStringList{QStringLiteral("Cidade: Campinas (3)"), QStringLiteral("Cidade: Santos (1)"),
                           QStringLiteral("Cidade: São Paulo (1)")}));
    // Three group headers plus five rows.
    EXPECT_EQ(grid.displayedLines().size(), 8);

    // A sort on the grouped column turns the groups around; rows of equal value keep the order
    // they had (the sort is stable).
    grid.sortBy(QStringLiteral("CIDADE"), Qt::DescendingOrder);
    EXPECT_EQ(pedidosExibidos(), (QList<double>{104, 102, 106, 103, 101}));
    // Removing the grouping leaves the filter alone, so 105 is still missing from the list below.
    grid.setGroupBy({});
    grid.sortBy(QStringLiteral("SEQUENCIAL_PEDIDO"), Qt::AscendingOrder);
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 102, 103, 104, 106}));
}

TEST_F(DataGridTest, GroupsExpandAndTheFocusFollowsTheRow) {
    mostra();
    grid.setGroupBy(QStringLiteral("CIDADE"));
    QTreeView* view = grid.view();
    // In a grouped grid the top-level rows of the view's model are the groups, one for each city,
    // with the data rows beneath them. The indexes used below depend on this count.
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_FALSE(view->isExpanded(view->model()->index(0, 0)));
    grid.expandAll();
    for (int g = 0; g < 3; ++g)
        EXPECT_TRUE(view->isExpanded(view->model()->index(g, 0)));
    grid.collapseAll();
    // Starts at -2 because -1 is a value the grid uses for "no focused row". If the signal never
    // fired, the comparison would show it clearly.
    int sinal = -2;
    QObject::connect(&grid, &DataGrid::focusedRowChanged, [&](int row) { sinal = row; });
    // Focusing a row inside a collapsed group has to open that group, here the one at index 1,
    // since a hidden row could not be the view's current one.
    grid.setFocusedRow(linhaDoPedido(105)); // inside the collapsed "Santos"
    EXPECT_EQ(grid.focusedRow(), linhaDoPedido(105));
    EXPECT_EQ(sinal, linhaDoPedido(105));
    EXPECT_TRUE(view->isExpanded(view->model()->index(1, 0)));
    // Expansion and focus survive a sort and a filter.
    grid.sortBy(QStringLiteral("SEQUENCIAL_PEDIDO"), Qt::DescendingOrder);
    // The groups stay in city order, Campinas, Santos, São Paulo, despite the descending sort by
    // order number, which acts only inside each group. Each group is left with a single row,
    // giving 101, 105, 104.
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("l")); // 101, 104, 105
    EXPECT_EQ(pedidosExibidos(), (QList<double>{101, 105, 104}));
    EXPECT_EQ(grid.focusedRow(), linhaDoPedido(105));
    EXPECT_TRUE(view->isExpanded(view->currentIndex().parent()));
    // A tick on a grouped grid, through the view.
    const int row = linhaDoPedido(105);
    // The click finds its cell because the Santos group stayed expanded through the sort and the
    // filter.
    clica(row, campoTick);
    EXPECT_EQ(tick(row).toInt(), 1);
}

TEST_F(DataGridTest, SelectionWalkTicksOnlyTheRowsThatPassTheFilter) {
    // Ticks 102 directly in the model before filtering. It is in Santos, so it falls outside the
    // filter and serves to show that the walk leaves hidden rows alone, whether ticked or not.
    grid.model()->setValue(linhaDoPedido(102), campoTick, qlonglong(1));
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("campinas"));
    // Groups by the hidden column, which is allowed. The three Campinas orders share situation A,
    // so they form one collapsed group, and the walk must still reach its rows.
    grid.setGroupBy(QStringLiteral("SITUACAO"));
    grid.tickDisplayedRows(campoTick, DataGrid::TickAction::Check);
    // Ticks are collected by model row, so the six positions stand for orders 101 to 106 in that
    // order, whatever the grid displays.
    QList<int> marcados;
    for (int r = 0; r < 6; ++r)
        marcados << tick(r).toInt();
    EXPECT_EQ(marcados, (QList<int>{1, 1, 1, 0, 0, 1})); // 102 kept its tick, 104 and 105 untouched
    EXPECT_EQ(grid.focusedRow(), linhaDoPedido(106));    // the last row walked
    grid.tickDisplayedRows(campoTick, DataGrid::TickAction::Invert);
    EXPECT_EQ(tick(linhaDoPedido(101)).toInt(), 0);
    EXPECT_EQ(tick(linhaDoPedido(102)).toInt(), 1);
    grid.clearFilters();
    // With the filter gone, Invert flips all six rows. Before it 101, 104 and 105, along with 103
    // and 106, were at 0 and 102 was at 1, hence a result where only 102 is unticked.
    grid.tickDisplayedRows(campoTick, DataGrid::TickAction::Invert);
    marcados.clear();
    for (int r = 0; r < 6; ++r)
        marcados << tick(r).toInt();
    EXPECT_EQ(marcados, (QList<int>{1, 0, 1, 1, 1, 1}));
    grid.tickDisplayedRows(campoTick, DataGrid::TickAction::Uncheck);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(tick(r).toInt(), 0);
}

TEST_F(DataGridTest, FooterCountsAndSumsWhatIsShown) {
    mostra();
    // The third argument takes two forms: a numeric mask such as "Total:,0", or a text where %1
    // stands for the value already formatted with the column's own mask.
    grid.setFooterSummary(QStringLiteral("SEQUENCIAL_PEDIDO"), DataGrid::Summary::Count,
                          QStringLiteral("Total:,0"));
    grid.setFooterSummary(QStringLiteral("TOTAL_PESO"), DataGrid::Summary::Sum, QStringLiteral("%1"));
    grid.setFooterSummary(QStringLiteral("TOTAL_QTDE"), DataGrid::Summary::Sum, QStringLiteral("Vol.: %1"));
    EXPECT_TRUE(grid.isFooterVisible());
    EXPECT_EQ(grid.footerText(QStringLiteral("SEQUENCIAL_PEDIDO")), QStringLiteral("Total:6"));
    // 1234.5 + 10 + 0.25 + 99999.999 + 5 = 101249.749, shown rounded to two decimals. The null
    // weight of 105 adds nothing, yet the row is still counted in the total of 6.
    EXPECT_EQ(grid.footerText(QStringLiteral("TOTAL_PESO")), QStringLiteral("101.249,75"));
    EXPECT_EQ(grid.footerText(QStringLiteral("TOTAL_QTDE")), QStringLiteral("Vol.: 1.250"));
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("campinas"));
    EXPECT_EQ(grid.footerText(QStringLiteral("SEQUENCIAL_PEDIDO")), QStringLiteral("Total:3"));
    // Only the Campinas rows are left: 1234.5 + 0.25 + 5 = 1239.75.
    EXPECT_EQ(grid.footerText(QStringLiteral("TOTAL_PESO")), QStringLiteral("1.239,75"));
    // The footer under the grid shows the same texts, under its columns.
    auto* footer = grid.findChild<QHeaderView*>(QStringLiteral("gridFooter"));
    ASSERT_NE(footer, nullptr);
    // The footer widget is a header view with a model of its own that may catch up later than
    // footerText(), so this check polls.
    QTRY_COMPARE(footer->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Total:3"));
    EXPECT_TRUE(footer->isVisible());
    // Both size and position are compared, since a footer of equal widths could still be scrolled
    // or shifted away from the columns it sums.
    EXPECT_EQ(footer->sectionSize(5), grid.view()->header()->sectionSize(5));
    EXPECT_EQ(footer->sectionViewportPosition(5), grid.view()->header()->sectionViewportPosition(5));
    grid.setColumnWidth(QStringLiteral("TOTAL_PESO"), 150);
    EXPECT_EQ(footer->sectionSize(5), 150);
    grid.clearFooterSummaries();
    EXPECT_FALSE(grid.isFooterVisible());
}

// Counts clearly red pixels in an area. The thresholds leave room for the blended edges of
// smoothed text, so letters count without having to be pure red. The loops include bottom() and
// right() because QRect's edges belong to the rectangle, and an empty area gives 0.
int pixelsVermelhos(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

TEST_F(DataGridTest, RowColoursButSelectedRowsKeepTheSelectionColours) {
    mostra();
    // The callback receives a model row. Returning an invalid QColor means the row has no colour
    // of its own, and the model then gives no foreground value at all, so the view falls back to
    // its palette.
    grid.model()->setRowTextColor([this](int row) {
        return grid.model()->value(row, QStringLiteral("SITUACAO")).toString() == QLatin1String("C")
                   ? QColor(Qt::red)
                   : QColor();
    });
    const GridModel& m = *grid.model();
    EXPECT_EQ(m.data(m.index(linhaDoPedido(102), 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m.data(m.index(linhaDoPedido(101), 2), Qt::ForegroundRole).isValid());

    grid.setFocusedRow(linhaDoPedido(105)); // selected
    QApplication::processEvents();
    const QImage image = grid.view()->viewport()->grab().toImage();
    // Strip as wide as the viewport and as high as the row, clipped to the image so that
    // pixelColor() is not asked for points outside it.
    const auto faixa = [&](int row) {
        const QRect r = grid.view()->visualRect(grid.viewIndex(row, QStringLiteral("RAZAO_SOCIAL")));
        return QRect(0, r.top(), grid.view()->viewport()->width(), r.height()).intersected(image.rect());
    };
    // Orders 102 and 105 both have situation C and would both be red. Only the focused one must
    // lose the colour, and 101 shows that the count stays at zero for a row that was never red.
    EXPECT_GT(pixelsVermelhos(image, faixa(linhaDoPedido(102))), 10); // red, not selected
    EXPECT_EQ(pixelsVermelhos(image, faixa(linhaDoPedido(105))), 0);  // red but selected
    EXPECT_EQ(pixelsVermelhos(image, faixa(linhaDoPedido(101))), 0);  // black
}

TEST_F(DataGridTest, ColumnsMovedByTheUserChangeTheVisibleOrder) {
    QHeaderView* header = grid.view()->header();
    header->moveSection(header->visualIndex(6), 1); // "Volumes" right after the tick
    EXPECT_EQ(grid.visibleColumns().at(1).field, QStringLiteral("TOTAL_QTDE"));
    // Hiding a column takes it out of the visible list only; its values stay readable in the
    // model, as the last line checks.
    grid.setColumnVisible(QStringLiteral("CIDADE"), false);
    for (const GridColumn& c : grid.visibleColumns())
        EXPECT_NE(c.field, QStringLiteral("CIDADE"));
    EXPECT_EQ(grid.model()->value(0, QStringLiteral("CIDADE")).toString(), QStringLiteral("Campinas"));
}

TEST_F(DataGridTest, ANewColumnListKeepsSortFilterAndGroupByField) {
    grid.sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("a"));
    grid.setGroupBy(QStringLiteral("SITUACAO"));
    // The same columns in reverse order. A grid that remembered the sort, filter or group by
    // column number would now apply them to the wrong fields.
    QList<GridColumn> outras = colunas();
    std::reverse(outras.begin(), outras.end()); // every field at another position
    grid.setColumns(outras);
    EXPECT_EQ(grid.sortField(), QStringLiteral("TOTAL_PESO"));
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid.groupBy(), QStringLiteral("SITUACAO"));
    EXPECT_EQ(grid.filter(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("a"));
    // Group A comes first, by descending weight: 104, 101, 106, 103. Group C is left with 102,
    // because "Épsilon" does not contain an "a".
    EXPECT_EQ(pedidosExibidos(), (QList<double>{104, 101, 106, 103, 102}));
}

TEST_F(DataGridTest, EmptyGridSaysSoInItsOwnCaption) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two sections give different texts, so the placeholder checked below shows which language
    // was loaded.
    file.write("[Portuguese]\nscxGridNoDataInfoText=Sem dados\n[English]\nscxGridNoDataInfoText=No data\n"
               "scxGridFilterRowInfoText=Filter\n");
    file.close();
    // Passing 1 selects the English section of this file, hence "Filter" below instead of the
    // "Filtrar" that the grid shows when nothing is loaded.
    gridTranslation::load(ini, 1);
    // The translation is shared by the whole process. Clearing it in a destructor makes sure it
    // happens even when an ASSERT leaves the test early, so later tests get the default texts
    // back. The grid is declared afterwards and is therefore destroyed first.
    struct Restore {
        ~Restore() { gridTranslation::clear(); }
    } restore;
    DataGrid vazio;
    vazio.setColumns(colunas());
    // A result that has its columns but no rows, as a search without matches would bring.
    vazio.setRows(db::Result(pedidos().columns(), {}));
    vazio.resize(500, 200);
    vazio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vazio));
    auto* editor = vazio.view()->findChild<QLineEdit*>(QStringLiteral("filtro_CIDADE"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->placeholderText(), QStringLiteral("Filter"));
    const QImage image = vazio.view()->viewport()->grab().toImage();
    // Some dark pixels: the caption is painted on the empty viewport.
    int escuros = 0;
    // Only the top 40 pixels are examined, where the caption is expected, or fewer if the viewport
    // is shorter. This proves that something dark is painted there, not which words it says.
    for (int y = 0; y < std::min(40, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            escuros += qGray(image.pixel(x, y)) < 180;
    EXPECT_GT(escuros, 10);
    EXPECT_EQ(vazio.displayedRows().size(), 0);
    EXPECT_EQ(vazio.focusedRow(), -1);
}

// Ticks live in the window: the rows the grid shows came from the database, the ticks change the
// rows the grid holds and the table stays as it was (the grid has no connection to write with).
class DataGridDatabase : public DatabaseTest {};

TEST_F(DataGridDatabase, TicksNeverReachTheDatabase) {
    db.executeScript(QStringLiteral("create table public.grade_teste (pedido numeric, selecionado numeric);"
                                    "insert into public.grade_teste values (1, 0), (2, 0), (3, 0);"));
    DataGrid grid;
    grid.setColumns({{QStringLiteral("SELECIONADO"), QString(), true, QString(), true},
                     {QStringLiteral("PEDIDO"), QStringLiteral("Pedido")}});
    // PostgreSQL returns unquoted names in lower case while the columns are declared in upper
    // case, so this also relies on fields being matched without regard to case.
    grid.setRows(
        db.query(QStringLiteral("select pedido, selecionado from public.grade_teste order by pedido")));
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Model row 1 is order 2, since the query sorts by pedido.
    const QModelIndex cell = grid.viewIndex(1, QStringLiteral("SELECIONADO"));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.view()->visualRect(cell).center());
    // After the click the ticks are 0, 1, 0, and inverting gives 1, 0, 1. Row 1 ending at 0
    // therefore also proves that the click worked: without it the row would now be 1.
    grid.tickDisplayedRows(QStringLiteral("SELECIONADO"), DataGrid::TickAction::Invert);
    EXPECT_EQ(grid.model()->rows().value(0, QStringLiteral("selecionado")).toDouble(), 1.0);
    EXPECT_EQ(grid.model()->rows().value(1, QStringLiteral("selecionado")).toDouble(), 0.0);
    // The table is read again through the connection: the sum of 0 shows that no tick was written,
    // and the row count shows that nothing was added or removed.
    EXPECT_EQ(escalar(db, QStringLiteral("select sum(selecionado) from public.grade_teste")).toDouble(), 0.0);
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from public.grade_teste")).toLongLong(), 3);
}

TEST(DataGridVolume, FiftyThousandRowsStayQuick) {
    QList<QVariantList> linhas;
    linhas.reserve(50000);
    const QStringList cidades = {QStringLiteral("Campinas"), QStringLiteral("Santos"),
                                 QStringLiteral("São Paulo"), QStringLiteral("Sorocaba"),
                                 QStringLiteral("Jundiaí")};
    // Values are computed from the index, so each run loads the same data. The five cities take
    // turns, giving 10,000 rows each, and the day stays between 1 and 28. Each row must follow the
    // field order of pedidos(), whose column list is reused below.
    for (int i = 0; i < 50000; ++i)
        linhas.append({qlonglong(0), double(100000 + i), QStringLiteral("Cliente %1").arg(i % 977),
                       cidades[i % cidades.size()], dia(1 + i % 28), double((i * 37) % 10007) / 7.0,
                       double(i % 40), i % 9 == 0 ? QStringLiteral("C") : QStringLiteral("A")});
    const db::Result rows(pedidos().columns(), linhas);

    DataGrid grid;
    grid.resize(1000, 600);
    grid.setColumns(colunas());
    // The sum is set up before the rows arrive, so the steps below are measured with a footer in
    // place.
    grid.setFooterSummary(QStringLiteral("TOTAL_PESO"), DataGrid::Summary::Sum, {});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QElapsedTimer timer;
    timer.start();
    QStringList steps;
    qint64 last = 0;
    // Closes a measured step. Pending events are processed first so that repaints and other queued
    // work are charged to the step that caused them, and the reading is then kept as the start of
    // the next one.
    const auto step = [&](const char* name) {
        QApplication::processEvents();
        steps << QStringLiteral("%1 %2 ms").arg(QString::fromLatin1(name)).arg(timer.elapsed() - last);
        last = timer.elapsed();
    };
    grid.setRows(rows);
    step("load");
    grid.sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    step("sort");
    // Three of the five cities contain an "o", so 3 x 10,000 = 30,000 rows remain.
    grid.setFilter(QStringLiteral("CIDADE"), QStringLiteral("o")); // Santos, São Paulo, Sorocaba
    step("filter");
    EXPECT_EQ(grid.displayedRows().size(), 30000);
    step("walk");
    grid.setGroupBy(QStringLiteral("CIDADE"));
    grid.expandAll();
    step("group+expand");
    grid.tickDisplayedRows(QStringLiteral("SELECIONADO"), DataGrid::TickAction::Check);
    step("tick");
    EXPECT_FALSE(grid.footerText(QStringLiteral("TOTAL_PESO")).isEmpty());
    step("footer");
    grid.clearFilters();
    grid.setGroupBy({});
    step("clear+ungroup");
    EXPECT_EQ(grid.displayedRows().size(), 50000);
    const qint64 ms = timer.elapsed();
    // Stores the time in the test report as well, so that it can be compared between runs without
    // reading the console.
    RecordProperty("milliseconds", int(ms));
    std::cout << "50,000 rows in " << ms << " ms: " << steps.join(QStringLiteral(", ")).toStdString() << "\n";
    EXPECT_LT(ms, 20000); // a debug build on a busy machine; a release build is far below
}

// A picture of a grid with a tick column, an active filter and a footer, for the eye.
TEST_F(DataGridTest, Screenshot) {
    // The images are saved but not compared with anything; the test fails only if a picture cannot
    // be written.
    grid.setFooterSummary(QStringLiteral("SEQUENCIAL_PEDIDO"), DataGrid::Summary::Count,
                          QStringLiteral("Total:,0"));
    grid.setFooterSummary(QStringLiteral("TOTAL_PESO"), DataGrid::Summary::Sum, {});
    grid.model()->setRowTextColor([this](int row) {
        return grid.model()->value(row, QStringLiteral("SITUACAO")).toString() == QLatin1String("C")
                   ? QColor(Qt::red)
                   : QColor();
    });
    // Order 102 is "Beta SA", which passes the filter on "a", so the picture includes a ticked row
    // that is also red.
    grid.model()->setValue(linhaDoPedido(102), campoTick, qlonglong(1));
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("a"));
    grid.sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    mostra();
    grid.setFocusedRow(linhaDoPedido(103));
    QApplication::processEvents();
    // ROT_BIN_DIR has to be a string literal set by the build, because it is joined to the text
    // beside it at compile time. The picture goes to the folder above it.
    EXPECT_TRUE(grid.grab().save(QStringLiteral(ROT_BIN_DIR "/../data_grid.png")));
    grid.setGroupPanelVisible(true);
    grid.setGroupBy(QStringLiteral("CIDADE"));
    grid.expandAll();
    // The focus is set again after the regrouping, so that the second picture also shows a
    // selected row.
    grid.setFocusedRow(linhaDoPedido(103));
    QApplication::processEvents();
    EXPECT_TRUE(grid.grab().save(QStringLiteral(ROT_BIN_DIR "/../data_grid_grouped.png")));
}

} // namespace
