#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>

class DataGrid;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// How a grid goes on paper. The defaults are those of the console's printer: A4
// landscape, 12.7 mm margins, page header and footer 6.35 mm from the paper's edge (so each has a
// band of 6.35 mm inside the margin), grey column headings, columns fitted to the page width.
struct GridPrintOptions {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QMarginsF marginsMm{12.7, 12.7, 12.7, 12.7}; // left, top, right, bottom
    double headerMm = 6.35;                      // page header: from the top edge to the band
    double footerMm = 6.35;                      // page footer: from the bottom edge to the band
    bool shadeHeadings = true;                   // grey background under the column headings
    bool fitToPageWidth = true;                  // columns scaled to the printable width
    QString title;                               // in the page header of every page; empty: none
    double fontPoints = 8;
};

// Prints a grid as it shows it: the visible columns in their order and proportions, the rows in
// display order with the group rows (groups expanded), tick marks, row text colours and the
// footer summaries after the last row; the filter row is never printed. The grid's content is
// copied when the printer is made, so a preview outlives changes to the grid (or the grid).
class GridPrinter {
public:
    explicit GridPrinter(const DataGrid& grid, GridPrintOptions options = {});
    ~GridPrinter();
    GridPrinter(const GridPrinter&);
    GridPrinter& operator=(const GridPrinter&);

    const GridPrintOptions& options() const { return options_; }

    // Paper, orientation and margins onto a printer.
    void setUp(QPrinter& printer) const;
    // Prints onto a printer that setUp prepared (or that the user changed); returns the pages.
    int print(QPrinter& printer) const;
    // Writes a PDF file; returns the pages. Throws std::runtime_error when it cannot be written.
    int printToPdf(const QString& path) const;
    // Pages the content takes on a printer prepared by setUp.
    int pageCount(QPrinter& printer) const;

    // The print preview: maximised, not modal, shown at once (show, not exec). It deletes itself
    // when closed; `parent` (when given) owns it until then.
    QPrintPreviewDialog* preview(QWidget* parent = nullptr) const;

    struct Content;

private:
    GridPrintOptions options_;
    std::shared_ptr<const Content> content_;
};
