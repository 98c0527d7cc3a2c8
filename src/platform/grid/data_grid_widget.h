#pragma once

#include "platform/grid/grid_model.h"

#include <QModelIndex>
#include <QWidget>

class QTreeView;

// The module's list control: a view over a GridModel with user sorting, a filter per column,
// grouping with expand-all, footer summaries and row colours. Display order is what the user sees:
// sorted, filtered, grouped.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Summary { Count, Sum };
    // What tickDisplayedRows writes: 1, 0, or 0 where the value was not 0 and 1 where it was 0.
    enum class TickAction { Check, Uncheck, Invert };
    // One line of the grid as shown (groups expanded): a group row or a data row.
    struct Line {
        int row = -1;      // model row of a data row; -1 for a group row
        int group = -1;    // the group a group row heads; -1 for a data row
        QString groupText; // "Cidade: SAO PAULO (3)" for a group row
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    GridModel* model() const { return model_; }
    void setColumns(const QList<GridColumn>& columns) { model_->setColumns(columns); }
    void setRows(const db::Result& rows) { model_->setRows(rows); }
    void setRows(db::Result&& rows) { model_->setRows(std::move(rows)); }

    // Model rows in display order; rows filtered out are not listed, groups count as expanded.
    QList<int> displayedRows() const;
    int focusedRow() const; // model row, -1 when none
    void setFocusedRow(int row);

    void sortBy(const QString& field, Qt::SortOrder order);
    // Rows whose displayed text of the column contains `text` (case-insensitive); empty clears.
    void setFilter(const QString& field, const QString& text);
    void clearFilters();
    // Group rows by a field's value; empty field: no grouping.
    void setGroupBy(const QString& field);
    void expandAll();
    // A summary under `field`, shown as `format` with "%1" for the value (e.g. "Total: %1"), or
    // through an old-style mask without "%1" (the grid pack's "Total:,0" gives "Total:1.234");
    // counted and summed over the rows that pass the filters. Count formats "##,##0"; Sum takes the
    // column's display format.
    void setFooterSummary(const QString& field, Summary kind, const QString& format);
    QString footerText(const QString& field) const;

    // Visible columns in their current order (the user may move them).
    QList<GridColumn> visibleColumns() const;

    // ---- added to the first cut of this header ----

    // The view inside (a QTreeView, so groups can expand); tests click its viewport.
    QTreeView* view() const;
    // The view's index of a model cell (invalid when the row is filtered out or the field unknown).
    QModelIndex viewIndex(int row, const QString& field) const;
    // Lines in display order with the group rows (groups as expanded): what the printer prints.
    QList<Line> displayedLines() const;
    int displayedRowCount() const;

    // The walk of the selection buttons: expands every group, then writes the tick of every
    // displayed row in display order and posts it; rows filtered out keep their tick. The focus
    // ends on the last row walked.
    void tickDisplayedRows(const QString& field, TickAction action);

    QString sortField() const; // empty when the rows are in the dataset's order
    Qt::SortOrder sortOrder() const;
    void clearSort();
    // No sorting by header clicks (sortBy still sorts).
    void setSortingAllowed(bool allowed);
    bool isSortingAllowed() const;

    QString filter(const QString& field) const;
    bool hasFilters() const;
    // The filter row under the headers (one editor per column but the tick columns); shown by default.
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;

    QString groupBy() const;
    void collapseAll();
    // The panel above the headers that tells how the rows are grouped; hidden by default.
    void setGroupPanelVisible(bool visible);
    bool isGroupPanelVisible() const;

    void clearFooterSummaries();
    // Shown by default once a summary is set.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;

    void setColumnVisible(const QString& field, bool visible);
    int columnWidth(const QString& field) const; // pixels, 0 for an unknown or hidden field
    void setColumnWidth(const QString& field, int width);
    // Columns scaled to fill the grid's width, no horizontal scroll bar.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const;
    void setHeaderAlignment(Qt::Alignment alignment);

signals:
    void focusedRowChanged(int row);
    void rowDoubleClicked(int row); // model row
    void filterChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridModel* model_ = nullptr;
    class Impl;
    Impl* impl_ = nullptr;
};
