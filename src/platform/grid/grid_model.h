#pragma once

#include "platform/query_result.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// One column of a grid: a field of the rows, its caption and how it shows.
struct GridColumn {
    QString field;
    QString caption;
    bool visible = true;
    // "##,##0.00", "##,##0", or empty for the value's own text (dates "dd/mm/yyyy").
    QString displayFormat = {};
    // A check box bound to a numeric field: checked 1, unchecked 0. Cannot be filtered or moved.
    bool checkBox = false;
    // Width in pixels; 0: fitted to the caption and the first rows when the rows arrive.
    int width = 0;
    // Cell alignment; empty: numbers to the right, everything else to the left.
    Qt::Alignment alignment = {};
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
    // The same, taking the rows over: a search's rows are never held twice.
    void setRows(db::Result&& rows);
    const db::Result& rows() const { return rows_; }
    void clear();

    QVariant value(int row, const QString& field) const;
    // Writes and posts at once (the tick column's click does the same).
    void setValue(int row, const QString& field, const QVariant& value);
    // Writes values[i] into rows[i] and posts them, with one change notice for the lot (the
    // selection buttons of a 50,000-row list).
    void setValues(const QList<int>& rows, const QString& field, const QVariantList& values);
    // The text the grid shows for a cell (display formats applied; empty for a tick column).
    QString displayText(int row, int column) const;
    // The value behind a cell; null when the rows have no such field.
    const QVariant& cellValue(int row, int column) const;
    bool isChecked(int row, int column) const; // a tick column's value is not 0
    // Shows or hides a column (hidden columns stay in the model, walkable and readable).
    void setColumnVisible(int column, bool visible);

    // Text colour of a row that is not selected; invalid colour: the default.
    void setRowTextColor(std::function<QColor(int row)> colour);
    QColor rowTextColor(int row) const; // invalid: the default

    // The role under which data() gives the raw value of a cell (also Qt::EditRole).
    static constexpr int ValueRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // setColumns ran (after the model reset it causes); setColumnVisible changed a column.
    void columnsChanged();
    void columnVisibilityChanged(int column, bool visible);

private:
    void bindFields();
    void resetTicks();

    QList<GridColumn> columns_;
    QList<int> fieldIndex_; // column -> field of rows_
    db::Result rows_;
    std::function<QColor(int)> rowColour_;
};

// A number shown through a display mask such as "##,##0.00" with the workstation's separators.
// Masks follow the old FormatFloat rules the grids were designed with: '0' a digit always shown,
// '#' a digit shown when significant, '.' the decimal point, ',' anywhere turns on thousands
// separators, other text (or text in quotes) is copied; "pos;neg;zero" sections. "Total:,0" of
// 1234 gives "Total:1.234". An empty mask gives the value's plain text.
QString formatWithMask(double value, const QString& mask);
// A date or date-time through a mask in the same old style ("dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss",
// where "mm" after "hh" also means minutes). An empty mask: "dd/mm/yyyy", with the time when the
// value has one.
QString formatDateWithMask(const QDateTime& value, const QString& mask);
// Whether a value is a number (integer or floating point) / a date or date-time.
bool isNumericValue(const QVariant& value);
bool isDateValue(const QVariant& value);
