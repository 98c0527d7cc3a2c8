// The grid printer: page set-up, the preview window and what lands on paper, read back from a PDF
// with poppler's pdftotext and pdfinfo.
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_printer.h"

#include <QFileInfo>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path, int page = 0) {
    QStringList arguments = {QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
}

class GridPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setObjectName(QStringLiteral("cxGridInconsistentes"));
        grid.setColumns(
            {{QStringLiteral("SELECIONADO"), QString(), true, QString(), true},
             {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
             {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
             {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão")},
             {QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")},
             {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), false}});
        linhas(3);
        grid.resize(800, 300);
    }
    void linhas(int quantas) {
        QList<QVariantList> rows;
        for (int i = 0; i < quantas; ++i)
            rows.append({i == 1 ? 1.0 : 0.0, double(500 + i), QStringLiteral("Cliente número %1").arg(i),
                         QDateTime(QDate(2024, 5, 1 + i % 28), QTime(0, 0)), 1234.5 + i,
                         QStringLiteral("A")});
        grid.setRows(db::Result({QStringLiteral("SELECIONADO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                                 QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("DATA_EMISSAO"),
                                 QStringLiteral("TOTAL_PESO"), QStringLiteral("SITUACAO")},
                                rows));
    }
    QTemporaryDir dir;
    DataGrid grid;
};

TEST_F(GridPrinterTest, TheConsolesSetUpA4LandscapeWithItsMargins) {
    const GridPrinter printer(grid);
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    printer.setUp(device);
    const QPageLayout layout = device.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 12.7, 0.01);
    EXPECT_NEAR(margins.top(), 12.7, 0.01);
    EXPECT_NEAR(margins.right(), 12.7, 0.01);
    EXPECT_NEAR(margins.bottom(), 12.7, 0.01);
    EXPECT_DOUBLE_EQ(printer.options().headerMm, 6.35);
    EXPECT_DOUBLE_EQ(printer.options().footerMm, 6.35);
    EXPECT_TRUE(printer.options().shadeHeadings);
    EXPECT_TRUE(printer.options().fitToPageWidth);
}

TEST_F(GridPrinterTest, PdfHoldsTheTitleHeadingsRowsAndFooter) {
    grid.setFooterSummary(QStringLiteral("SEQUENCIAL_PEDIDO"), DataGrid::Summary::Count,
                          QStringLiteral("Total:,0"));
    grid.setFilter(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("1")); // "número 1" only
    GridPrintOptions options;
    options.title = QStringLiteral("Pedidos Inconsistentes");
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    EXPECT_EQ(GridPrinter(grid, options).printToPdf(path), 1);
    ASSERT_GT(QFileInfo(path).size(), 0);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // A4 landscape: 842 x 595 points.
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+84[12]\\.?\\d* x 595\\.?\\d* pts \\(A4\\)"))))
        << info.toStdString();
    const QString text = pdfText(path);
    for (const char* expected :
         {"Pedidos Inconsistentes", "Pedido", "Razão Social", "Emissão", "Peso", "Cliente número 1", "501",
          "02/05/2024", "1.235,50", "Total:1", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Cliente número 0"))) << "filtered out";
    EXPECT_FALSE(text.contains(QStringLiteral("Situação"))) << "a hidden column";
    EXPECT_FALSE(text.contains(QStringLiteral("Filtrar"))) << "the filter row is not printed";
}

TEST_F(GridPrinterTest, LongListsBreakIntoPagesWithTheHeadingsOnEach) {
    linhas(200);
    grid.sortBy(QStringLiteral("SEQUENCIAL_PEDIDO"), Qt::DescendingOrder);
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    const int pages = GridPrinter(grid).printToPdf(path);
    EXPECT_GT(pages, 2);
    EXPECT_TRUE(
        run(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("Pages:           %1").arg(pages)));
    const QString first = pdfText(path, 1);
    const QString last = pdfText(path, pages);
    EXPECT_TRUE(first.contains(QStringLiteral("Razão Social")));
    EXPECT_TRUE(last.contains(QStringLiteral("Razão Social")));
    EXPECT_TRUE(first.contains(QStringLiteral("699"))); // display order: descending
    EXPECT_TRUE(last.contains(QStringLiteral("500")));
    EXPECT_TRUE(last.contains(QStringLiteral("Página %1 de %1").arg(pages)));
}

TEST_F(GridPrinterTest, GroupsArePrintedExpanded) {
    grid.setGroupBy(QStringLiteral("DATA_EMISSAO"));
    grid.collapseAll();
    const QString path = dir.filePath(QStringLiteral("groups.pdf"));
    GridPrinter(grid).printToPdf(path);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão: 01/05/2024 (1)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cliente número 2")));
}

// A page to look at: ticks, a red row, a group, the footer, the page header and footer.
TEST_F(GridPrinterTest, PageForTheEye) {
    linhas(30);
    grid.model()->setValue(1, QStringLiteral("SELECIONADO"), 1.0);
    grid.model()->setRowTextColor([](int row) { return row % 7 == 3 ? QColor(Qt::red) : QColor(); });
    grid.setFooterSummary(QStringLiteral("SEQUENCIAL_PEDIDO"), DataGrid::Summary::Count,
                          QStringLiteral("Total:,0"));
    grid.setFooterSummary(QStringLiteral("TOTAL_PESO"), DataGrid::Summary::Sum, {});
    grid.setGroupBy(QStringLiteral("SITUACAO"));
    GridPrintOptions options;
    options.title = QStringLiteral("Pedidos Inconsistentes");
    EXPECT_EQ(GridPrinter(grid, options).printToPdf(QStringLiteral(ROT_BIN_DIR "/../grid_print.pdf")), 1);
}

TEST_F(GridPrinterTest, AnUnwritablePdfThrows) {
    EXPECT_THROW(GridPrinter(grid).printToPdf(QStringLiteral("/nonexistent/dir/x.pdf")), std::runtime_error);
}

TEST_F(GridPrinterTest, ThePreviewIsMaximisedNotModalAndShown) {
    GridPrintOptions options;
    options.title = QStringLiteral("Inconsistentes");
    QPointer<QPrintPreviewDialog> preview = GridPrinter(grid, options).preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->windowModality(), Qt::NonModal);
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(preview->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("Inconsistentes")));
    const QPageLayout layout = preview->printer()->pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    QTRY_VERIFY(widget->pageCount() > 0);
    // The grid may go away while the preview is open: it printed a copy.
    grid.setRows(db::Result());
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 1);
    preview->close();
    QTRY_VERIFY(preview.isNull()); // deleted on close
}

} // namespace
