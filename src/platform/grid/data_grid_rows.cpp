// Between the rows the user sees and the rows of the model.
#include "platform/grid/data_grid_impl.h"

#include "platform/grid/grid_style.h"

// View indexes belong to the group model, so the way back runs through the proxies in reverse:
// group model first, then sort and filter model. A group row stands for no single model row, so it
// gives -1 just as an invalid index does.
int DataGrid::Impl::modelRowOf(const QModelIndex& viewIndex) const {
    if (!viewIndex.isValid() || groups->isGroupRow(viewIndex))
        return -1;
    return sortFilter->mapToSource(groups->mapToSource(viewIndex)).row();
}

QModelIndex DataGrid::Impl::viewIndexOf(int row, int column) const {
    if (row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount())
        return {};
    return groups->mapFromSource(sortFilter->mapFromSource(model->index(row, column)));
}

// Walks the columns in the order shown, not in model order. With skipTicks, columns listed in
// fixedVisual are passed over, but the first visible one is remembered as the fallback; with no
// visible column at all the result is 0.
int DataGrid::Impl::firstVisibleColumn(bool skipTicks) const {
    int first = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        if (!skipTicks || !fixedVisual.contains(logical))
            return logical;
    }
    return std::max(first, 0);
}

QList<int> DataGrid::Impl::displayedRows() const {
    const QList<int> order = groups->sourceRowsInOrder();
    QList<int> rows;
    rows.reserve(order.size());
    // The group model's order holds rows of the sort and filter model, so each needs one more
    // mapping to become a model row.
    for (int r : order)
        rows.append(sortFilter->mapToSource(sortFilter->index(r, 0)).row());
    return rows;
}
