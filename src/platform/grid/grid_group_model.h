#pragma once

#include "platform/grid/grid_sort_filter_model.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>

// The rows of a GridSortFilterModel as a grid view shows them: flat, or grouped by one column
// (a group row per distinct value, in the value's order, holding its rows in their sorted order).
// Group rows are top-level rows; data rows are their children. Changes of the rows below keep the
// view's current row, selection and expanded groups (persistent indexes follow them).
class GridGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridGroupModel(GridSortFilterModel* source, QObject* parent = nullptr);

    GridSortFilterModel* sortFilterModel() const { return source_; }

    // Groups by a column of the GridModel; -1: no grouping.
    void setGroupColumn(int column);
    int groupColumn() const { return groupColumn_; }
    bool isGrouped() const { return groupColumn_ >= 0; }

    bool isGroupRow(const QModelIndex& index) const;
    int groupCount() const { return int(groups_.size()); }
    // Rows of the sort/filter model, in display order (groups as if expanded).
    QList<int> sourceRowsInOrder() const;
    // The caption a group row shows: "Cidade: SAO PAULO (3)".
    QString groupText(int group) const;
    // The group row of a group, the row of the sort/filter model of a data row.
    QModelIndex groupIndex(int group, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex buddy(const QModelIndex& index) const override { return index; }
    // Column headings straight from the rows below (the base class asks row 0, which may be a
    // group row or missing).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorting is the sort/filter model's: header clicks of the view land there.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Around a change of the rows below that may come in many pieces (a filter removes rows in
    // one notice per run of rows): the view then sees a single layout change. Calls nest.
    void beginBulkChange() { beginLayout(); }
    void endBulkChange() { endLayout(); }

private:
    struct Group {
        QVariant key;
        QList<int> rows; // rows of the sort/filter model
    };
    struct Saved {
        QPersistentModelIndex source; // for data rows
        QVariant groupKey;            // for group rows
        bool group = false;
        int column = 0;
    };

    void rebuild();
    int findGroup(const QVariant& key) const;
    void beginLayout();
    void endLayout();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    GridSortFilterModel* source_;
    int groupColumn_ = -1;
    QList<Group> groups_;
    QList<int> groupOfRow_;    // sort/filter row -> group
    QList<int> positionOfRow_; // sort/filter row -> row inside its group
    QList<QPersistentModelIndex> savedProxy_;
    QList<Saved> saved_;
    int layoutDepth_ = 0;
};
