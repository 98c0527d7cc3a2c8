/*
 * Copies a grid's visible content once, then draws it page by page on a printer, into a PDF or in
 * a preview. The constructor takes the snapshot; geometry turns it and the options into
 * device-pixel positions and a page count, and drawPage paints one page from both. Positions are
 * worked out afresh for each print or count, since resolution and page layout belong to the
 * printer passed in. That printer should have gone through setUp first, which printToPdf and
 * preview see to themselves.
 */
#include "platform/grid/grid_printer.h"

#include "platform/format_settings.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_translation.h"
#include "platform/workstation_clock.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

// Captions, by the ids of the grid translation file:
//   dxPrintPreviewCaption   "Visualização de impressão"
//   dxPrintPageOfPages      "Página %1 de %2"
//   dxPrintDate             "Impresso em %1"

struct GridPrinter::Content {
    struct Column {
        QString caption;
        double width = 0; // pixels on screen
        bool tick = false;
    };
    struct Line {
        bool group = false;
        QString groupText;
        // texts, alignments and ticks run parallel to the columns; a group line leaves all three
        // empty.
        QStringList texts;
        QList<Qt::Alignment> alignments;
        QList<int> ticks; // -1 not a tick column, 0 unticked, 1 ticked
        QColor colour;
    };
    QList<Column> columns;
    QList<Line> lines;
    QStringList footer;
    bool hasFooter = false;
};

namespace {

using Content = GridPrinter::Content;

QString caption(const char* id, const char* fallback) {
    return gridTranslation::caption(QString::fromLatin1(id), QString::fromUtf8(fallback));
}

std::shared_ptr<const Content> snapshot(const DataGrid& grid) {
    auto content = std::make_shared<Content>();
    const GridModel& model = *grid.model();
    QList<int> logical;
    for (const GridColumn& column : grid.visibleColumns()) {
        const int width = grid.columnWidth(column.field);
        // A width that is not positive falls back to 26 pixels for a tick column and 80 for
        // another, so that no column collapses on paper.
        content->columns.append(
            {column.caption, double(width > 0 ? width : (column.checkBox ? 26 : 80)), column.checkBox});
        // Maps display position to model column, since the rows below are read from the model but
        // stored in display order.
        logical.append(model.columnOf(column.field));
    }
    for (const DataGrid::Line& line : grid.displayedLines()) {
        Content::Line out;
        // A negative row marks a group heading: it has a text but no cells to ask the model for.
        if (line.row < 0) {
            out.group = true;
            out.groupText = line.groupText;
            content->lines.append(out);
            continue;
        }
        for (int column : logical) {
            const bool tick = model.columns()[column].checkBox;
            out.texts.append(tick ? QString() : model.displayText(line.row, column));
            out.ticks.append(tick ? (model.isChecked(line.row, column) ? 1 : 0) : -1);
            // Only the horizontal part is kept because drawPage adds its own vertical centring. No
            // alignment from the model gives 0, which drawPage turns into left.
            const QVariant alignment = model.data(model.index(line.row, column), Qt::TextAlignmentRole);
            out.alignments.append(Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask);
        }
        out.colour = model.rowTextColor(line.row);
        content->lines.append(out);
    }
    content->hasFooter = grid.isFooterVisible();
    // One entry per column even without a footer, so that entry and column share an index.
    for (const GridColumn& column : grid.visibleColumns())
        content->footer.append(content->hasFooter ? grid.footerText(column.field) : QString());
    return content;
}

// Where things go on one page, in the printer's device pixels.
struct PageGeometry {
    QRectF body;
    QRectF headerBand;
    QRectF footerBand;
    QList<double> columnX;
    QList<double> columnWidth;
    double lineHeight = 0;
    double headingHeight = 0;
    double padding = 0;
    int linesPerPage = 1;
    int pages = 1;
};

QFont printFont(const GridPrintOptions& options) {
    QFont font = QApplication::font();
    font.setPointSizeF(options.fontPoints);
    return font;
}

PageGeometry geometry(QPrinter& printer, const Content& content, const GridPrintOptions& options) {
    PageGeometry g;
    const double dpi = printer.resolution();
    // An inch has 25.4 mm, so 12.7 mm at 600 dpi become 300 device pixels.
    const auto mm = [dpi](double value) { return value * dpi / 25.4; };
    const QPageLayout layout = printer.pageLayout();
    const QRectF page = layout.fullRectPixels(printer.resolution());
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Measured from the paper's corner, which matches the painter's origin only in the full-page
    // mode that setUp switches on.
    g.body = QRectF(page.left() + mm(margins.left()), page.top() + mm(margins.top()),
                    page.width() - mm(margins.left() + margins.right()),
                    page.height() - mm(margins.top() + margins.bottom()));
    // Fills the gap between the header offset and the body: 12.7 - 6.35 = 6.35 mm with the default
    // options. An offset beyond the margin gives height 0, not a negative one.
    g.headerBand = QRectF(g.body.left(), page.top() + mm(options.headerMm), g.body.width(),
                          std::max(0.0, g.body.top() - page.top() - mm(options.headerMm)));
    g.footerBand = QRectF(g.body.left(), g.body.bottom(), g.body.width(),
                          std::max(0.0, page.bottom() - mm(options.footerMm) - g.body.bottom()));
    // Measured for the printer, as a font sized in points takes more pixels at a higher
    // resolution. drawPage uses the same font, so its text fits these heights.
    const QFontMetricsF metrics(printFont(options), &printer);
    g.lineHeight = std::ceil(metrics.height() * 1.5);
    g.headingHeight = std::ceil(metrics.height() * 1.8);
    g.padding = mm(0.8);

    // Screen pixels to device pixels; tick columns keep their size, the others share the width.
    const double screen = dpi / 96.0;
    double ticks = 0;
    double others = 0;
    for (const Content::Column& column : content.columns)
        (column.tick ? ticks : others) += column.width * screen;
    // With a tick column of 26 device pixels and others of 80 and 120 on a body 426 wide, the
    // scale is (426 - 26) / 200 = 2, and 26 + 160 + 240 fill the body. The scale stays 1 when
    // there are only tick columns, which would divide by zero, or when they alone take up the
    // width, which would leave the others nothing.
    double scale = 1;
    if (options.fitToPageWidth && others > 0 && g.body.width() > ticks)
        scale = (g.body.width() - ticks) / others;
    double x = g.body.left();
    for (const Content::Column& column : content.columns) {
        const double width = column.width * screen * (column.tick ? 1 : scale);
        g.columnX.append(x);
        g.columnWidth.append(width);
        x += width;
    }
    // At least 1 even on paper too low for the heading, because the page count divides by it.
    g.linesPerPage = std::max(1, int((g.body.height() - g.headingHeight) / g.lineHeight));
    // The footer counts as one more line here and in drawPage; the two must agree or the footer
    // could lose its page. Rounded up, 40 lines and a footer at 20 per page give (41 + 19) / 20 =
    // 3 pages. An empty grid still gets one page with its headings.
    const qsizetype lines = content.lines.size() + (content.hasFooter ? 1 : 0);
    g.pages = std::max<qsizetype>(1, (lines + g.linesPerPage - 1) / g.linesPerPage);
    return g;
}

// Centres a square in the cell and places the mark by fractions of its size, so both scale with
// the font. Restoring the painter matters: the caller outlines the cell next, and a white brush
// left behind would paint over the tick.
void drawTick(QPainter& painter, const QRectF& cell, bool ticked, double size) {
    const QRectF box(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    if (ticked) {
        QPainterPath mark;
        mark.moveTo(box.left() + size * 0.2, box.top() + size * 0.55);
        mark.lineTo(box.left() + size * 0.42, box.top() + size * 0.78);
        mark.lineTo(box.left() + size * 0.82, box.top() + size * 0.25);
        painter.setPen(QPen(Qt::black, size * 0.14));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    }
    painter.restore();
}

void drawPage(QPainter& painter, const Content& content, const GridPrintOptions& options,
              const PageGeometry& g, int page) {
    const QFont font = printFont(options);
    QFont bold = font;
    bold.setBold(true);
    // Width 0 makes a cosmetic pen, one device pixel wide at any resolution.
    const QPen gridPen(QColor(0xA0, 0xA0, 0xA0), 0);
    // Backgrounds and group rows end where the last column ends, which may be short of the body's
    // right edge when columns are not fitted.
    const double width = g.columnX.isEmpty() ? 0 : g.columnX.last() + g.columnWidth.last() - g.body.left();
    const QFontMetricsF metrics(font, painter.device());
    const auto textRect = [&](const QRectF& cell) { return cell.adjusted(g.padding, 0, -g.padding, 0); };
    const auto elided = [&](const QString& text, const QRectF& rect, const QFontMetricsF& m) {
        return m.elidedText(text, Qt::ElideRight, rect.width());
    };

    painter.save();
    // Cuts off columns that run past the body when fitting is off. The bands are included because
    // they lie outside the body.
    painter.setClipRect(g.body.united(g.headerBand).united(g.footerBand));

    // Page header and footer.
    if (!options.title.isEmpty()) {
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(g.headerBand, Qt::AlignLeft | Qt::AlignVCenter,
                         elided(options.title, g.headerBand, QFontMetricsF(bold, painter.device())));
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(g.footerBand, Qt::AlignLeft | Qt::AlignVCenter,
                     caption("dxPrintDate", "Impresso em %1").arg(formato::dataHora(relogio::agora())));
    painter.drawText(g.footerBand, Qt::AlignRight | Qt::AlignVCenter,
                     caption("dxPrintPageOfPages", "Página %1 de %2").arg(page + 1).arg(g.pages));

    // Column headings, on every page.
    double y = g.body.top();
    const QRectF headingRow(g.body.left(), y, width, g.headingHeight);
    if (options.shadeHeadings)
        painter.fillRect(headingRow, QColor(0xC8, 0xC8, 0xC8));
    painter.setFont(bold);
    // Bold text is usually wider than plain, so cutting it by the plain metrics could let it
    // overrun the cell.
    const QFontMetricsF boldMetrics(bold, painter.device());
    for (qsizetype c = 0; c < content.columns.size(); ++c) {
        const QRectF cell(g.columnX[c], y, g.columnWidth[c], g.headingHeight);
        painter.setPen(Qt::black);
        painter.drawText(textRect(cell), Qt::AlignLeft | Qt::AlignVCenter,
                         elided(content.columns[c].caption, textRect(cell), boldMetrics));
        painter.setPen(gridPen);
        painter.drawRect(cell);
    }
    y += g.headingHeight;

    // The page's lines, then the footer summaries after the last line of the last page.
    const qsizetype first = qsizetype(page) * g.linesPerPage;
    const qsizetype total = content.lines.size() + (content.hasFooter ? 1 : 0);
    const qsizetype last = std::min<qsizetype>(total, first + g.linesPerPage);
    // y advances in the loop header, so the continue after a footer or group line still moves down
    // one line.
    for (qsizetype i = first; i < last; ++i, y += g.lineHeight) {
        // Must be tested before content.lines[i], which has no element at this index.
        if (i == content.lines.size()) { // the footer
            painter.setPen(QPen(Qt::black, 0));
            painter.drawLine(QPointF(g.body.left(), y), QPointF(g.body.left() + width, y));
            painter.setFont(bold);
            for (qsizetype c = 0; c < content.columns.size(); ++c) {
                const QRectF cell(g.columnX[c], y, g.columnWidth[c], g.lineHeight);
                painter.drawText(textRect(cell), Qt::AlignRight | Qt::AlignVCenter,
                                 elided(content.footer.value(c), textRect(cell), boldMetrics));
            }
            continue;
        }
        const Content::Line& line = content.lines[i];
        const QRectF row(g.body.left(), y, width, g.lineHeight);
        if (line.group) {
            // The fill comes first, as it would cover a text or border already drawn.
            painter.fillRect(row, QColor(0xE8, 0xE8, 0xE8));
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(textRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                             elided(line.groupText, textRect(row), boldMetrics));
            painter.setPen(gridPen);
            painter.drawRect(row);
            continue;
        }
        painter.setFont(font);
        for (qsizetype c = 0; c < content.columns.size(); ++c) {
            const QRectF cell(g.columnX[c], y, g.columnWidth[c], g.lineHeight);
            if (line.ticks.value(c) >= 0) {
                drawTick(painter, cell, line.ticks[c] == 1, metrics.height() * 0.7);
            } else {
                // An invalid colour means that the row has none of its own, and it prints black.
                painter.setPen(line.colour.isValid() ? line.colour : QColor(Qt::black));
                const Qt::Alignment horizontal =
                    line.alignments.value(c) ? line.alignments.value(c) : Qt::AlignLeft;
                painter.drawText(textRect(cell), horizontal | Qt::AlignVCenter,
                                 elided(line.texts.value(c), textRect(cell), metrics));
            }
            painter.setPen(gridPen);
            painter.drawRect(cell);
        }
    }
    painter.restore();
}

} // namespace

// The snapshot is held through a shared pointer to const, so copies of the printer share it and
// cannot alter it.
GridPrinter::GridPrinter(const DataGrid& grid, GridPrintOptions options)
    : options_(std::move(options)), content_(snapshot(grid)) {}

GridPrinter::~GridPrinter() = default;
GridPrinter::GridPrinter(const GridPrinter&) = default;
GridPrinter& GridPrinter::operator=(const GridPrinter&) = default;

void GridPrinter::setUp(QPrinter& printer) const {
    printer.setPageLayout(QPageLayout(QPageSize(options_.paper), options_.orientation, options_.marginsMm,
                                      QPageLayout::Millimeter));
    // The painter starts at the paper's corner: the page header and footer live in the margins.
    printer.setFullPage(true);
    if (!options_.title.isEmpty())
        printer.setDocName(options_.title);
}

// Runs the same layout as print without drawing, so both agree for the same printer settings.
int GridPrinter::pageCount(QPrinter& printer) const {
    return geometry(printer, *content_, options_).pages;
}

int GridPrinter::print(QPrinter& printer) const {
    // Laid out once for the whole run: each footer needs the total page count before the first
    // page is drawn.
    const PageGeometry g = geometry(printer, *content_, options_);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão.");
    // begin already opens the first page, so newPage goes only between pages; a call after the
    // last would add a blank one.
    for (int page = 0; page < g.pages; ++page) {
        if (page > 0)
            printer.newPage();
        drawPage(painter, *content_, options_, g, page);
    }
    painter.end();
    return g.pages;
}

int GridPrinter::printToPdf(const QString& path) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUp(printer);
    // A runtime error from print is replaced by one that names the path, which print does not
    // know.
    try {
        return print(printer);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path).toStdString());
    }
}

QPrintPreviewDialog* GridPrinter::preview(QWidget* parent) const {
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setObjectName(QStringLiteral("gridPrintPreview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    QString title = caption("dxPrintPreviewCaption", "Visualização de impressão");
    if (!options_.title.isEmpty())
        title += QStringLiteral(" - ") + options_.title;
    dialog->setWindowTitle(title);
    // Done once, before the first painting, so that paper or margins the user changes in the
    // dialog are not reset.
    setUp(*dialog->printer());
    // paintRequested comes again when the preview must be redrawn, for example after a change of
    // orientation, perhaps long after this object is gone. The lambda therefore keeps its own
    // copy, and print lays out the pages for the printer's current settings each time.
    const GridPrinter copy(*this);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [copy](QPrinter* printer) {
        try {
            copy.print(*printer);
        } catch (const std::exception&) {
            // The preview shows no page; nothing may cross the event loop.
        }
    });
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    dialog->show();
    return dialog;
}
