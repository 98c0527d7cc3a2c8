/*
 * Presents the rows of a sort/filter model either as a flat list or as a two-level tree of group
 * rows and their data rows. rebuild() derives the groups from the source and fills two reverse
 * tables, so a row can be mapped in either direction without searching. The index, mapping and
 * count methods answer from that state, so it has to match the source whenever a view asks.
 * Structural notices from the source are therefore bracketed by beginLayout() and endLayout(),
 * which save the persistent indexes, rebuild, and point the indexes at their new places. A source
 * reset, or a new group column, rebuilds inside a model reset instead.
 */
#include "platform/grid/grid_group_model.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <algorithm>

// Index ids: 0 for top-level rows (data rows when flat, group rows when grouped); group + 1 for
// the data rows inside a group.

GridGroupModel::GridGroupModel(GridSortFilterModel* source, QObject* parent)
    : QAbstractProxyModel(parent), source_(source) {
    QAbstractProxyModel::setSourceModel(source);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // The reset may have left fewer columns. This check comes before rebuild(), which reads
        // the grouped column from every row.
        if (groupColumn_ >= source_->columnCount())
            groupColumn_ = -1;
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { endLayout(); });
    // Insertions, removals and moves are passed on as layout changes: a run of adjacent source
    // rows can be scattered over several groups, and can make group rows appear or vanish, which
    // one row notice could not describe.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endLayout(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endLayout(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { beginLayout(); });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] { endLayout(); });
    connect(source, &QAbstractItemModel::dataChanged, this, &GridGroupModel::sourceDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

void GridGroupModel::setGroupColumn(int column) {
    if (column >= source_->columnCount())
        column = -1;
    if (column == groupColumn_)
        return;
    // Switching between flat and grouped changes the whole tree, so this is a reset and persistent
    // indexes do not survive it.
    beginResetModel();
    groupColumn_ = column;
    rebuild();
    endResetModel();
}

// Emits nothing itself, so it has to run inside a model reset or a layout change.
void GridGroupModel::rebuild() {
    groups_.clear();
    const int count = source_->rowCount();
    // fill() also resizes the tables to the current row count. The -1 entries mean "in no group",
    // which mapFromSource() tests for.
    groupOfRow_.fill(-1, count);
    positionOfRow_.fill(-1, count);
    if (groupColumn_ < 0)
        return;
    GridModel* grid = source_->gridModel();
    // Each row's key, then the distinct keys in the grid's order (descending when the user
    // sorted the grouped column that way).
    QList<QVariant> keys(count);
    QList<int> order(count);
    for (int row = 0; row < count; ++row) {
        // Keys are raw cell values, not display text. The row goes through mapToSource() because
        // the grid model numbers its rows before sorting and filtering.
        keys[row] = grid->cellValue(source_->mapToSource(source_->index(row, 0)).row(), groupColumn_);
        order[row] = row;
    }
    const bool descending =
        source_->sortColumn() == groupColumn_ && source_->sortOrder() == Qt::DescendingOrder;
    // Being stable, the sort leaves the lowest sort/filter row first among equal keys, and that
    // row supplies the group's key. Descending order flips the comparison rather than reversing
    // the result, which keeps that property.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = source_->compareValues(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    for (int row : order) {
        // Equal keys are now adjacent, so comparing with the last group is enough. Ascending keys
        // B, A, B give the order 1, 0, 2 and the groups A with row 1 and B with rows 0 and 2;
        // groupOfRow_ becomes 1, 0, 1 and positionOfRow_ 0, 0, 1.
        if (groups_.isEmpty() || source_->compareValues(groups_.last().key, keys[row]) != 0)
            groups_.append(Group{keys[row], {}});
        groups_.last().rows.append(row);
    }
    // Inside each group the rows keep the sort/filter order.
    for (int g = 0; g < groups_.size(); ++g) {
        std::sort(groups_[g].rows.begin(), groups_[g].rows.end());
        for (int i = 0; i < groups_[g].rows.size(); ++i) {
            groupOfRow_[groups_[g].rows[i]] = g;
            positionOfRow_[groups_[g].rows[i]] = i;
        }
    }
}

// Uses the same comparison as rebuild(), so a key saved before a rebuild still finds its group
// afterwards; -1 means that the group is gone.
int GridGroupModel::findGroup(const QVariant& key) const {
    for (int g = 0; g < groups_.size(); ++g)
        if (source_->compareValues(groups_[g].key, key) == 0)
            return g;
    return -1;
}

// Has to run while the group tables still describe the old rows, because mapToSource() reads them
// to save each index. Every call needs a matching endLayout().
void GridGroupModel::beginLayout() {
    if (layoutDepth_++ > 0)
        return;
    emit layoutAboutToBeChanged();
    savedProxy_.clear();
    saved_.clear();
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        Saved saved;
        saved.column = index.column();
        if (isGroupRow(index)) {
            saved.group = true;
            // A group row has no source index, so its key is what identifies it across the
            // rebuild; its number may change.
            saved.groupKey = groups_.value(index.row()).key;
        } else {
            // The source keeps this persistent index up to date through its own change, so
            // endLayout() finds the same row wherever it went.
            saved.source = QPersistentModelIndex(mapToSource(index));
        }
        savedProxy_.append(QPersistentModelIndex(index));
        saved_.append(saved);
    }
}

void GridGroupModel::endLayout() {
    if (--layoutDepth_ > 0)
        return;
    // The rebuild comes first because findGroup() and mapFromSource() below must see the new
    // groups.
    rebuild();
    QModelIndexList from;
    QModelIndexList to;
    for (qsizetype i = 0; i < saved_.size(); ++i) {
        const Saved& saved = saved_[i];
        // Stays invalid when the group or the row no longer exists, which invalidates the
        // persistent index held by the view.
        QModelIndex target;
        if (saved.group) {
            const int g = isGrouped() ? findGroup(saved.groupKey) : -1;
            if (g >= 0)
                target = groupIndex(g, saved.column);
        } else if (saved.source.isValid()) {
            target = mapFromSource(saved.source);
        }
        from.append(savedProxy_[i]);
        to.append(target);
    }
    changePersistentIndexList(from, to);
    savedProxy_.clear();
    saved_.clear();
    emit layoutChanged();
}

void GridGroupModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    if (!topLeft.isValid())
        return;
    if (isGrouped() && topLeft.column() <= groupColumn_ && groupColumn_ <= bottomRight.column()) {
        // A row may have changed group.
        beginLayout();
        // An empty bracket is enough: beginLayout() saves indexes by the old groups and
        // endLayout() regroups by the values now in the source.
        endLayout();
        return;
    }
    if (!isGrouped()) {
        emit dataChanged(index(topLeft.row(), topLeft.column()),
                         index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // Adjacent source rows may lie in different groups, so a short range is announced row by row.
    // Rows 10 to 73 (difference 63) still take this path; 10 to 74 do not.
    if (bottomRight.row() - topLeft.row() < 64) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QModelIndex left = mapFromSource(source_->index(row, topLeft.column()));
            emit dataChanged(left, left.siblingAtColumn(bottomRight.column()), roles);
        }
        return;
    }
    // For a long range, one notice per group covers all its rows, changed or not. The last row
    // number cannot be negative, since rebuild() creates a group only together with its first row.
    for (int g = 0; g < groups_.size(); ++g) {
        const QModelIndex parent = groupIndex(g);
        emit dataChanged(index(0, topLeft.column(), parent),
                         index(int(groups_[g].rows.size()) - 1, bottomRight.column(), parent), roles);
    }
}

bool GridGroupModel::isGroupRow(const QModelIndex& index) const {
    // Id 0 alone is not enough, because data rows carry it too when the model is flat.
    return index.isValid() && index.model() == this && isGrouped() && index.internalId() == 0;
}

QList<int> GridGroupModel::sourceRowsInOrder() const {
    QList<int> rows;
    if (!isGrouped()) {
        rows.resize(source_->rowCount());
        for (int i = 0; i < rows.size(); ++i)
            rows[i] = i;
        return rows;
    }
    // Concatenating the groups lists each row once; groups holding rows 1 and then 0, 2 give 1, 0,
    // 2.
    rows.reserve(source_->rowCount());
    for (const Group& group : groups_)
        rows += group.rows;
    return rows;
}

QString GridGroupModel::groupText(int group) const {
    if (group < 0 || group >= groups_.size())
        return {};
    const GridModel* grid = source_->gridModel();
    const Group& g = groups_[group];
    // The group's first row stands for all of them when the shown value is read. It is converted
    // to a grid model row, which displayText() and isChecked() expect.
    const int sourceRow = source_->mapToSource(source_->index(g.rows.first(), 0)).row();
    const QString caption = grid->columns().value(groupColumn_).caption;
    QString shown =
        grid->columns().value(groupColumn_).checkBox
            ? (grid->isChecked(sourceRow, groupColumn_) ? QStringLiteral("1") : QStringLiteral("0"))
            : grid->displayText(sourceRow, groupColumn_);
    return QStringLiteral("%1: %2 (%3)").arg(caption, shown).arg(g.rows.size());
}

QModelIndex GridGroupModel::groupIndex(int group, int column) const {
    if (!isGrouped() || group < 0 || group >= groups_.size())
        return {};
    return createIndex(group, column, quintptr(0));
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        if (row >= rowCount())
            return {};
        return createIndex(row, column, quintptr(0));
    }
    // Children hang from column 0 of a group row, in agreement with rowCount().
    if (!isGroupRow(parent) || parent.column() != 0 || row >= groups_[parent.row()].rows.size())
        return {};
    // The id alone leads back to the parent: children of group 2 carry id 3, and parent()
    // subtracts 1.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

QModelIndex GridGroupModel::sibling(int row, int column, const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    return this->index(row, column, parent(index));
}

int GridGroupModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return isGrouped() ? int(groups_.size()) : source_->rowCount();
    if (isGroupRow(parent) && parent.column() == 0)
        return int(groups_[parent.row()].rows.size());
    return 0;
}

int GridGroupModel::columnCount(const QModelIndex&) const {
    return source_->columnCount();
}

bool GridGroupModel::hasChildren(const QModelIndex& parent) const {
    // Answered from this model's own counts, as a group row has no source index to ask about.
    return rowCount(parent) > 0;
}

QModelIndex GridGroupModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    if (!isGrouped())
        return source_->index(proxyIndex.row(), proxyIndex.column());
    if (proxyIndex.internalId() == 0)
        return {};
    const int group = int(proxyIndex.internalId() - 1);
    // An index made before a rebuild may point past the present groups or rows; it then maps to
    // nothing.
    if (group >= groups_.size() || proxyIndex.row() >= groups_[group].rows.size())
        return {};
    return source_->index(groups_[group].rows[proxyIndex.row()], proxyIndex.column());
}

QModelIndex GridGroupModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    if (!isGrouped())
        return createIndex(sourceIndex.row(), sourceIndex.column(), quintptr(0));
    const int row = sourceIndex.row();
    // Rows beyond the last rebuild, or in no group, have no place in the tree.
    if (row >= groupOfRow_.size() || groupOfRow_[row] < 0)
        return {};
    return createIndex(positionOfRow_[row], sourceIndex.column(), quintptr(groupOfRow_[row] + 1));
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
    if (!isGroupRow(index))
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        // The same caption is returned for every column of a group row.
        return groupText(index.row());
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return QBrush(QColor(0xE8, 0xE8, 0xE8));
    default:
        return {};
    }
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal)
        return source_->headerData(section, orientation, role);
    return {};
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(index);
}

void GridGroupModel::sort(int column, Qt::SortOrder order) {
    source_->sort(column, order);
    // rebuild() takes the group direction from the source's sort column and order, so the
    // regrouping follows the source's sort call.
    if (isGrouped() && column == groupColumn_) {
        // The group order follows a sort on the grouped column.
        beginLayout();
        endLayout();
    }
}
