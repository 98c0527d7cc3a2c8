#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace db {

// The rows of one statement, detached from libpq: a window may keep them, tick them and sort them
// without holding server resources. Field names match case-insensitively.
class Result {
public:
    Result() = default;
    Result(QStringList columns, QList<QVariantList> rows, qlonglong affectedRows = 0);

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(columns_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    qlonglong affectedRows() const { return affectedRows_; }

    const QStringList& columns() const { return columns_; }
    QString columnName(int column) const { return columns_.value(column); }
    // -1 when the statement has no such field.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    const QVariant& value(int row, int column) const { return rows_[row][column]; }
    // Throws std::out_of_range naming the field when the statement has no such field.
    const QVariant& value(int row, const QString& name) const;
    // The same for a name written in the code, as a file writer asks for it on every line: its
    // column is found once per result and remembered.
    const QVariant& value(int row, QLatin1StringView name) const;
    void setValue(int row, int column, const QVariant& value) { rows_[row][column] = value; }
    void setValue(int row, const QString& name, const QVariant& value);

    const QVariantList& row(int row) const { return rows_[row]; }
    const QList<QVariantList>& rows() const { return rows_; }

    // Adds a column holding `initial` in every row (a window's own field, such as a tick mark).
    int addColumn(const QString& name, const QVariant& initial = {});

private:
    int requireColumn(const QString& name) const;

    QStringList columns_;
    QList<QVariantList> rows_;
    mutable QList<std::pair<QLatin1StringView, int>> colunasConhecidas_;
    qlonglong affectedRows_ = 0;
};

} // namespace db
