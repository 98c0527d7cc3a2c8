#pragma once

#include "platform/grid/grid_model.h"

#include <QCollator>
#include <QList>
#include <QPair>
#include <QSortFilterProxyModel>

// What the user's sorting and column filters leave of a GridModel, in their order. Filters are
// kept by field, so they survive a new search (setRows) and a new column list.
class GridSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridSortFilterModel(GridModel* source, QObject* parent = nullptr);

    GridModel* gridModel() const { return grid_; }

    // Rows whose shown text of the field contains `text`, ignoring case; empty text clears it.
    // Tick columns cannot be filtered: a filter on one is refused (false).
    bool setColumnFilter(const QString& field, const QString& text);
    QString columnFilter(const QString& field) const;
    void clearFilters();
    bool hasFilters() const { return !filters_.isEmpty(); }
    // field -> text of every filter in force.
    const QList<QPair<QString, QString>>& filters() const { return filters_; }

    // The grid's order of two values: empty first, then numbers, dates, texts (Portuguese
    // collation, ignoring case). Negative, 0 or positive.
    int compareValues(const QVariant& left, const QVariant& right) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void bindFilters();

    GridModel* grid_;
    QList<QPair<QString, QString>> filters_;
    QList<QPair<int, QString>> boundFilters_; // column -> text, for the model's current columns
    QCollator collator_;
};
