/*
 * Holds a statement's rows in memory and finds fields by name. Access by name goes through
 * requireColumn, which throws where columnIndex gives -1; row numbers are not checked here.
 * addColumn appends on the right, so column numbers already known stay valid.
 */
#include "platform/query_result.h"

#include <stdexcept>

namespace db {

Result::Result(QStringList columns, QList<QVariantList> rows, qlonglong affectedRows)
    : columns_(std::move(columns)), rows_(std::move(rows)), affectedRows_(affectedRows) {}

int Result::columnIndex(const QString& name) const {
    // With duplicate names the leftmost column is found.
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Result::requireColumn(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw std::out_of_range(QStringLiteral("Campo %1 não encontrado.").arg(name).toStdString());
    return column;
}

const QVariant& Result::value(int row, const QString& name) const {
    return rows_[row][requireColumn(name)];
}

const QVariant& Result::value(int row, QLatin1StringView name) const {
    // The cache compares exactly, so another spelling gets its own entry for the same column.
    // Entries keep a view, not a copy, so the name's characters must outlive the Result, as a
    // string literal does. Even this const call may write to the cache.
    for (const auto& [conhecida, coluna] : std::as_const(colunasConhecidas_))
        if (conhecida == name)
            return rows_[row][coluna];
    const int coluna = requireColumn(QString(name));
    colunasConhecidas_.append({name, coluna});
    return rows_[row][coluna];
}

void Result::setValue(int row, const QString& name, const QVariant& value) {
    rows_[row][requireColumn(name)] = value;
}

int Result::addColumn(const QString& name, const QVariant& initial) {
    columns_.append(name);
    for (auto& row : rows_)
        row.append(initial);
    return int(columns_.size() - 1);
}

} // namespace db
