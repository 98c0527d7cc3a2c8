#pragma once

#include "platform/query_result.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

// One column of a grid: a field of the rows, its caption and how it shows.
struct GridColumn {
    QString field;
    QString caption;
    bool visible = true;
    // "##,##0.00", "##,##0", or empty for the value's own text (dates "dd/mm/yyyy").
    QString displayFormat;
    // A check box bound to a numeric field: checked 1, unchecked 0. Cannot be filtered or moved.
    bool checkBox = false;
};

// The rows of a query as a grid shows them. Edits (the tick column) stay in the model and never
// reach the database. Model rows are the dataset's rows; views sort, filter and group on top.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const; // -1 when the grid has no such column

    // Replaces the rows (a search); the tick fields of the new rows start at 0.
    void setRows(const db::Result& rows);
    const db::Result& rows() const { return rows_; }
    void clear();

    QVariant value(int row, const QString& field) const;
    // Writes and posts at once (the tick column's click does the same).
    void setValue(int row, const QString& field, const QVariant& value);
    // The text the grid shows for a cell (display formats applied).
    QString displayText(int row, int column) const;

    // Text colour of a row that is not selected; invalid colour: the default.
    void setRowTextColor(std::function<QColor(int row)> colour);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<GridColumn> columns_;
    QList<int> fieldIndex_; // column -> field of rows_
    db::Result rows_;
    std::function<QColor(int)> rowColour_;
};

// A number shown through a display mask such as "##,##0.00" with the workstation's separators.
QString formatWithMask(double value, const QString& mask);
