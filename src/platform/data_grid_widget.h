#pragma once

#include "platform/grid_model.h"

#include <QWidget>

// The module's list control: a view over a GridModel with user sorting, a filter per column,
// grouping with expand-all, footer summaries and row colours. Display order is what the user sees:
// sorted, filtered, grouped.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Summary { Count, Sum };

    explicit DataGrid(QWidget* parent = nullptr);

    GridModel* model() const { return model_; }
    void setColumns(const QList<GridColumn>& columns) { model_->setColumns(columns); }
    void setRows(const db::Result& rows) { model_->setRows(rows); }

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
    // A summary under `field`, shown as `format` with "%1" for the value (e.g. "Total: %1").
    void setFooterSummary(const QString& field, Summary kind, const QString& format);
    QString footerText(const QString& field) const;

    // Visible columns in their current order (the user may move them).
    QList<GridColumn> visibleColumns() const;

signals:
    void focusedRowChanged(int row);

private:
    GridModel* model_ = nullptr;
    class Impl;
    Impl* impl_ = nullptr;
};
