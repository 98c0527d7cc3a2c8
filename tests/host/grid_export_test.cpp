// ExportaGridExcel and EscolheArquivoExportacao: the dialogs and messages through the
// scripted interaction, and what the workbooks hold, read back by independent readers.
#include "host/grid_export.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/spreadsheet_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Kind = UserInteraction::Kind;
// The scripted interaction records a file dialog as its title and its filter joined by a bar; the
// tests compare against that form.
const QString dialogo = QStringLiteral("Exportar dados do grid|Excel XLSX (*.xlsx);;Excel XLS (*.xls)");
const QString jaExiste = QStringLiteral("Arquivo já existe. Deseja substituí-lo?");
const QString concluida = QStringLiteral("Exportação do grid concluída.");

// Gives each test a fresh temporary folder and a filled grid. The three rows are chosen for their
// edge cases: a date with a time, a plain QDate, null dates, weight and postcode, and a name with
// characters that XML must escape.
class GridExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The third value of a column says whether it is visible and the fourth is its number
        // format. The tick column has no caption and SITUACAO is hidden, so the exports can be
        // checked for both cases.
        grid.setColumns({
            {QStringLiteral("SELECIONADO"), QString(), true, QString(), true},
            {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
            {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
            {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão")},
            {QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega")},
            {QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")},
            {QStringLiteral("TOTAL_QTDE"), QStringLiteral("Volumes"), true, QStringLiteral("##,##0")},
            {QStringLiteral("CEP"), QStringLiteral("CEP")},
            {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), false},
        });
        // The field names are in the same order as the values of each row below; moving one
        // without the other would put values under the wrong columns.
        const QStringList campos = {QStringLiteral("SELECIONADO"),  QStringLiteral("SEQUENCIAL_PEDIDO"),
                                    QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("DATA_EMISSAO"),
                                    QStringLiteral("DATA_ENTREGA"), QStringLiteral("TOTAL_PESO"),
                                    QStringLiteral("TOTAL_QTDE"),   QStringLiteral("CEP"),
                                    QStringLiteral("SITUACAO")};
        const QDateTime emissao(QDate(2024, 5, 2), QTime(0, 0));
        grid.setRows(
            db::Result(campos, {
                                   {0.0, 101.0, QStringLiteral("Alfa Ltda"), emissao,
                                    QDateTime(QDate(2024, 5, 10), QTime(14, 30)), 1234.5, 10.0,
                                    QStringLiteral("01310-100"), QStringLiteral("A")},
                                   {0.0, 102.0, QStringLiteral("Beta SA"), emissao.addDays(1), QVariant(),
                                    10.0, 2.0, QStringLiteral("13010-000"), QStringLiteral("C")},
                                   {0.0, 103.0, QStringLiteral("Gama & Filhos <ME>"), QDate(2024, 4, 30),
                                    QVariant(), QVariant(), 1.0, QVariant(), QStringLiteral("A")},
                               }));
        // The tick is set after the rows are loaded and on the middle row only, order 102, so an
        // export that loses track of rows when sorting shows the tick in the wrong place.
        grid.model()->setValue(1, QStringLiteral("SELECIONADO"), 1.0);
    }
    QString caminho(const QString& nome) const { return dir.filePath(nome); }

    QTemporaryDir dir;
    DataGrid grid;
};

// A VCL filter alternates description and pattern, separated by bars, while Qt wants the pattern
// in parentheses after the description. A description that already has its pattern does not get a
// second one. Patterns differing only in case are merged: *.txt;*.TXT becomes (*.txt).
TEST(GridExportFilter, VclFiltersBecomeQtFilters) {
    EXPECT_EQ(filtroQt(QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS")),
              QStringLiteral("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"));
    EXPECT_EQ(filtroQt(QStringLiteral("Texto|*.txt;*.TXT|Todos|*.*")),
              QStringLiteral("Texto (*.txt);;Todos (*.*)"));
}

TEST_F(GridExport, CancellingTheDialogReturnsNothingAndWritesNothing) {
    ScriptedInteraction script; // no file: cancelled
    EXPECT_EQ(EscolheArquivoExportacao(), QString());
    ExportaGridExcel(grid);
    // The dialog is recorded twice, once for the direct call and once for the export. Cancelling
    // is silent: no error and no completion message.
    EXPECT_EQ(script.fileDialogs, (QStringList{dialogo, dialogo}));
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(GridExport, AnExistingFileAsksBeforeItIsReplaced) {
    const QString arquivo = caminho(QStringLiteral("existe.xlsx"));
    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("velho");
    file.close();
    ScriptedInteraction script;
    // Each dialog takes the next file and each question the next answer, so the first call gets No
    // and the second Yes for the same path.
    script.files = {arquivo, arquivo};
    script.answers = {false, true};
    // Declining the replacement gives the same empty result as cancelling, so callers need only
    // one test for both.
    EXPECT_EQ(EscolheArquivoExportacao(), QString()); // No
    EXPECT_EQ(EscolheArquivoExportacao(), arquivo);   // Yes
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0].kind, Kind::Confirmation);
    EXPECT_EQ(script.messages[0].text, jaExiste);

    // Through the export: No leaves the old file alone and says nothing more.
    script.messages.clear();
    script.files = {arquivo};
    script.answers = {false};
    ExportaGridExcel(grid);
    EXPECT_EQ(script.texts(), QStringList{jaExiste});
    // Reading the file back shows that the export did not open it for writing before the answer
    // was known, which would have emptied it.
    QFile old(arquivo);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("velho"));
}

// The extension is added before the check for an existing file. The second half depends on the
// first: conferencia.xlsx now exists, so choosing the bare name conferencia again brings up the
// question.
TEST_F(GridExport, ANameWithoutExtensionGetsXlsx) {
    ScriptedInteraction script;
    script.files = {caminho(QStringLiteral("conferencia"))};
    ExportaGridExcel(grid);
    EXPECT_TRUE(QFileInfo::exists(caminho(QStringLiteral("conferencia.xlsx"))));
    EXPECT_EQ(script.texts(Kind::Information), QStringList{concluida});
    // The question is asked for the name that will be written.
    script.files = {caminho(QStringLiteral("conferencia"))};
    script.answers = {false};
    EXPECT_EQ(EscolheArquivoExportacao(), QString());
    EXPECT_EQ(script.texts(Kind::Confirmation), QStringList{jaExiste});
}

// The extension error is thrown to the caller and not shown as a message here.
TEST_F(GridExport, AnUnsupportedExtensionRaisesAndWritesNothing) {
    ScriptedInteraction script;
    script.files = {caminho(QStringLiteral("pedidos.csv"))};
    try {
        ExportaGridExcel(grid);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Extensão de arquivo não suportada!");
    }
    EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("pedidos.csv"))));
    EXPECT_TRUE(script.messages.isEmpty());
    // Hidden files are listed too, so a temporary file left behind by a refused export would also
    // be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// One case of the round trip: the file name to export to, and whether the result is read back as
// XLS or as XLSX.
struct Formato {
    const char* nome;
    bool xls;
};

class GridExportRoundTrip : public GridExport, public ::testing::WithParamInterface<Formato> {};

// Sorts, filters and rearranges the grid, exports it through the dialog, and reads the workbook
// back cell by cell. Row 0 holds the headings, and rows and columns must follow what the user
// sees, not the stored order.
TEST_P(GridExportRoundTrip, NativeCellsForEveryShownRowAndVisibleColumn) {
    // Descending order reverses the stored rows, so an export that reads them in storage order
    // fails the checks below.
    grid.sortBy(QStringLiteral("SEQUENCIAL_PEDIDO"), Qt::DescendingOrder);
    // All three names contain an "a", so the filter is active without removing a row; the sort
    // must still hold with it on.
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("a"));          // all three
    // Index 7 is the CEP column's fixed logical number, counted from zero in setColumns.
    // moveSection works with visual positions, hence the conversion. Position 1 puts CEP right
    // after the tick column.
    grid.view()->header()->moveSection(grid.view()->header()->visualIndex(7), 1); // CEP moved by the user
    const QString arquivo = caminho(QString::fromLatin1(GetParam().nome));
    ScriptedInteraction script;
    script.files = {arquivo};
    ExportaGridExcel(grid);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].kind, Kind::Information);
    EXPECT_EQ(script.messages[0].text, concluida);

    const QList<planilha::Folha> folhas =
        GetParam().xls ? planilha::leXls(arquivo) : planilha::leXlsx(arquivo);
    ASSERT_EQ(folhas.size(), 1);
    const planilha::Folha& f = folhas[0];
    // The sheet is named after the file without its extension, so conferencia.xlsx gives
    // conferencia.
    EXPECT_EQ(f.nome, QFileInfo(arquivo).completeBaseName());
    // Headings: the visible columns in the user's order; the tick column has no caption.
    EXPECT_EQ(f.celula(0, 0), nullptr);
    const QStringList titulos = {QStringLiteral("CEP"),          QStringLiteral("Pedido"),
                                 QStringLiteral("Razão Social"), QStringLiteral("Emissão"),
                                 QStringLiteral("Entrega"),      QStringLiteral("Peso"),
                                 QStringLiteral("Volumes")};
    // The tick column takes sheet column 0, so caption c is expected in column c + 1.
    for (int c = 0; c < titulos.size(); ++c) {
        const planilha::Celula* celula = f.celula(0, c + 1);
        ASSERT_NE(celula, nullptr) << c;
        EXPECT_EQ(celula->tipo, planilha::Celula::Texto);
        EXPECT_EQ(celula->texto, titulos[c]);
    }
    EXPECT_EQ(f.celula(0, 8), nullptr); // the hidden "Situação"
    // One line of headings and three rows.
    EXPECT_EQ(f.linhas(), 4);

    // Reads a cell that must hold a number. A lambda that returns a value cannot use ASSERT
    // macros, so a missing cell is recorded as a failure and -1 is returned, which none of the
    // expected values equals.
    const auto numero = [&](int l, int c) {
        const planilha::Celula* celula = f.celula(l, c);
        EXPECT_NE(celula, nullptr) << l << "," << c;
        if (!celula)
            return -1.0;
        EXPECT_EQ(celula->tipo, planilha::Celula::Numero) << l << "," << c;
        return celula->numero;
    };
    // Display order: 103, 102, 101. Tick 1/0 as numbers.
    EXPECT_EQ(numero(1, 2), 103.0);
    EXPECT_EQ(numero(2, 2), 102.0);
    EXPECT_EQ(numero(3, 2), 101.0);
    // Sheet row 2 is order 102, the one ticked in SetUp; the tick has moved with its row through
    // the sort.
    EXPECT_EQ(numero(2, 0), 1.0);
    EXPECT_EQ(numero(3, 0), 0.0);
    EXPECT_EQ(numero(3, 6), 1234.5);
    EXPECT_EQ(numero(3, 7), 10.0);
    EXPECT_EQ(f.celula(1, 6), nullptr); // a null weight stays empty
    EXPECT_EQ(f.celula(1, 1), nullptr); // a null CEP too
    // The postcode is read as text, so its leading zero and its hyphen survive.
    EXPECT_EQ(f.celula(3, 1)->texto, QStringLiteral("01310-100"));
    EXPECT_EQ(f.celula(1, 3)->texto, QStringLiteral("Gama & Filhos <ME>"));
    // Dates are dates; a date with a time keeps its time.
    ASSERT_NE(f.celula(3, 4), nullptr);
    EXPECT_EQ(f.celula(3, 4)->tipo, planilha::Celula::Data);
    EXPECT_EQ(f.celula(3, 4)->data, QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    // Sheet row 1 is order 103, whose issue date was given as a QDate; it is read back as midnight
    // of that day.
    EXPECT_EQ(f.celula(1, 4)->data, QDateTime(QDate(2024, 4, 30), QTime(0, 0))); // a QDate value
    ASSERT_NE(f.celula(3, 5), nullptr);
    EXPECT_EQ(f.celula(3, 5)->tipo, planilha::Celula::Data);
    EXPECT_EQ(f.celula(3, 5)->data, QDateTime(QDate(2024, 5, 10), QTime(14, 30)));
    // Display formats are compared for XLSX only. Dates get a format with or without a time
    // depending on the column's values, the weight and volume columns keep the grid's own format
    // strings, and the order number has none.
    if (!GetParam().xls) {
        EXPECT_EQ(f.celula(3, 4)->formato, QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(f.celula(3, 5)->formato, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        EXPECT_EQ(f.celula(3, 6)->formato, QStringLiteral("##,##0.00"));
        EXPECT_EQ(f.celula(3, 7)->formato, QStringLiteral("##,##0"));
        EXPECT_EQ(f.celula(3, 2)->formato, QString());
    }
}

// The capital and mixed-case extensions show that the format is chosen without regard to case.
// Tests are named by index because GoogleTest does not allow the dots of the file names in a test
// name.
INSTANTIATE_TEST_SUITE_P(Formats, GridExportRoundTrip,
                         ::testing::Values(Formato{"conferencia.xlsx", false},
                                           Formato{"conferencia.XLS", true},
                                           Formato{"Conferencia.Xlsx", false}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(GridExport, FilteredRowsAreLeftOutAndGroupsAreExpanded) {
    // Lower-case beta finds "Beta SA", so the filter ignores case. One row remains, and with the
    // headings that makes two lines.
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("beta"));
    const QString arquivo = caminho(QStringLiteral("filtrado.xlsx"));
    // This function takes the path directly and opens no dialog, so no scripted interaction is
    // needed. The second export below writes to the same path and replaces the first workbook
    // without asking.
    exportaGridArquivo(grid, arquivo);
    QList<planilha::Folha> folhas = planilha::leXlsx(arquivo);
    EXPECT_EQ(folhas[0].linhas(), 2);
    EXPECT_EQ(folhas[0].celula(1, 1)->numero, 102.0);

    grid.clearFilters();
    // Grouping uses the hidden column, whose caption still appears in the group lines.
    grid.setGroupBy(QStringLiteral("SITUACAO"));
    // The groups are collapsed on screen, yet the export must write their rows: two group lines,
    // three data rows and the headings make six lines.
    grid.collapseAll();
    exportaGridArquivo(grid, arquivo);
    folhas = planilha::leXlsx(arquivo);
    const planilha::Folha& f = folhas[0];
    ASSERT_EQ(f.linhas(), 6); // headings, group A, 101, 103, group C, 102
    // A group line stands in the first column and gives the caption, the value and the number of
    // rows in the group: orders 101 and 103 have situation A, hence "(2)".
    EXPECT_EQ(f.celula(1, 0)->texto, QStringLiteral("Situação: A (2)"));
    EXPECT_EQ(f.celula(2, 1)->numero, 101.0);
    EXPECT_EQ(f.celula(3, 1)->numero, 103.0);
    EXPECT_EQ(f.celula(4, 0)->texto, QStringLiteral("Situação: C (1)"));
    EXPECT_EQ(f.celula(5, 1)->numero, 102.0);
}

} // namespace
