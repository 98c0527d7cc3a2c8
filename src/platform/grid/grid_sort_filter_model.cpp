/*
 * Sorts and filters a GridModel's rows for the views without changing the model. Filters are
 * stored by field name in filters_, and bindFilters translates them into the column numbers that
 * filterAcceptsRow reads. That translation must be renewed before invalidate whenever the filters
 * or the columns change, or rows would be tested against stale columns. Sorting goes through
 * lessThan to compareValues, which ranks values by kind before comparing them.
 */
#include "platform/grid/grid_sort_filter_model.h"

#include <QDateTime>

namespace {

// 0 empty, 1 number, 2 date, 3 anything else (shown as text).
int kindOf(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return 0;
    // Booleans join the numbers, so false sorts as 0 and true as 1.
    if (isNumericValue(value) || value.typeId() == QMetaType::Bool)
        return 1;
    if (isDateValue(value))
        return 2;
    return 3;
}

// A plain date becomes midnight, so it equals the same day at 00:00 and comes before that day at
// 08:00.
QDateTime asDateTime(const QVariant& value) {
    return value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
}

} // namespace

GridSortFilterModel::GridSortFilterModel(GridModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), grid_(source), collator_(QLocale(QLocale::Portuguese, QLocale::Brazil)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    setSourceModel(source);
    // Column -1 means unsorted: rows start in the model's own order.
    sort(-1);
    connect(source, &GridModel::columnsChanged, this, [this] {
        bindFilters();
        invalidate(); // one layout change: far quicker than row removals when the rows are scattered
    });
}

// Filters on absent or tick columns are left out here but stay in filters_, so they apply again
// when a usable column returns.
void GridSortFilterModel::bindFilters() {
    boundFilters_.clear();
    for (const auto& [field, text] : filters_) {
        const int column = grid_->columnOf(field);
        if (column >= 0 && !grid_->columns()[column].checkBox)
            boundFilters_.append({column, text});
    }
}

// A field with no current column is accepted and kept for later. Surrounding spaces are dropped,
// so blank text clears the filter, and a call that changes nothing returns before the costly
// invalidate.
bool GridSortFilterModel::setColumnFilter(const QString& field, const QString& text) {
    const int column = grid_->columnOf(field);
    if (column >= 0 && grid_->columns()[column].checkBox)
        return false;
    const QString wanted = text.trimmed();
    qsizetype found = -1;
    for (qsizetype i = 0; i < filters_.size(); ++i)
        if (filters_[i].first.compare(field, Qt::CaseInsensitive) == 0)
            found = i;
    if (found >= 0 && filters_[found].second == wanted)
        return true;
    if (found < 0 && wanted.isEmpty())
        return true;
    if (found >= 0 && wanted.isEmpty())
        filters_.removeAt(found);
    else if (found >= 0)
        filters_[found].second = wanted;
    else
        filters_.append({field, wanted});
    bindFilters();
    invalidate(); // one layout change: far quicker than row removals when the rows are scattered
    return true;
}

QString GridSortFilterModel::columnFilter(const QString& field) const {
    for (const auto& [name, text] : filters_)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return text;
    return {};
}

void GridSortFilterModel::clearFilters() {
    if (filters_.isEmpty())
        return;
    filters_.clear();
    boundFilters_.clear();
    invalidate(); // one layout change: far quicker than row removals when the rows are scattered
}

// A row must pass each bound filter. The text compared is the formatted one on screen, not the
// stored value.
bool GridSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    for (const auto& [column, text] : boundFilters_)
        if (!grid_->displayText(sourceRow, column).contains(text, Qt::CaseInsensitive))
            return false;
    return true;
}

int GridSortFilterModel::compareValues(const QVariant& left, const QVariant& right) const {
    const int leftKind = kindOf(left);
    const int rightKind = kindOf(right);
    // Different kinds are decided by rank alone: empty against number gives 0 - 1 = -1, so empty
    // comes first.
    if (leftKind != rightKind)
        return leftKind - rightKind;
    switch (leftKind) {
    case 0:
        return 0;
    case 1: {
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case 2: {
        const QDateTime a = asDateTime(left);
        const QDateTime b = asDateTime(right);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    default:
        return collator_.compare(left.toString(), right.toString());
    }
}

// Compares stored values, not shown texts, so 9 sorts before 10 although "10" comes before "9" as
// text.
bool GridSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return compareValues(grid_->cellValue(left.row(), left.column()),
                         grid_->cellValue(right.row(), right.column())) < 0;
}
