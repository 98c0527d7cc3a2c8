// The header's context menu: sorting, grouping, filters.
#include "platform/grid/data_grid_impl.h"

#include "platform/grid/grid_style.h"

#include <QMenu>

// Builds the menu afresh on each call, so its entries match the current sorting, grouping and
// filters. Beyond the last column logicalIndexAt() gives -1, and only the entries for the whole
// grid appear.
void DataGrid::Impl::headerMenu(const QPoint& pos) {
    const int column = header->logicalIndexAt(pos);
    QMenu menu(q);
    if (column >= 0) {
        // The actions capture the field name rather than the column number, as the grid's sorting,
        // grouping and filter calls work by field.
        const QString field = model->columns().value(column).field;
        if (view->isSortingEnabled()) {
            menu.addAction(gridCaption("cxSGridSortColumnAsc", "Ordenar crescente"), q,
                           [this, field] { q->sortBy(field, Qt::AscendingOrder); });
            menu.addAction(gridCaption("cxSGridSortColumnDesc", "Ordenar decrescente"), q,
                           [this, field] { q->sortBy(field, Qt::DescendingOrder); });
        }
        menu.addAction(gridCaption("cxSGridGroupByThisField", "Agrupar por esta coluna"), q,
                       [this, field] { q->setGroupBy(field); });
        if (!sortFilter->columnFilter(field).isEmpty())
            menu.addAction(gridCaption("cxSGridClearColumnFilter", "Limpar filtro da coluna"), q,
                           [this, field] { q->setFilter(field, {}); });
    }
    if (view->isSortingEnabled() && sortFilter->sortColumn() >= 0)
        menu.addAction(gridCaption("cxSGridClearSorting", "Remover ordenação"), q,
                       [this] { q->clearSort(); });
    if (groups->isGrouped()) {
        menu.addSeparator();
        // An empty field stands for no grouping, just as an empty text clears a column's filter
        // above.
        menu.addAction(gridCaption("cxSGridRemoveThisGroupItem", "Remover agrupamento"), q,
                       [this] { q->setGroupBy({}); });
        menu.addAction(gridCaption("cxSGridFullExpand", "Expandir tudo"), q, [this] { q->expandAll(); });
        menu.addAction(gridCaption("cxSGridFullCollapse", "Recolher tudo"), q, [this] { q->collapseAll(); });
    }
    menu.addSeparator();
    if (sortFilter->hasFilters())
        menu.addAction(gridCaption("cxSGridClearFilter", "Limpar todos os filtros"), q,
                       [this] { q->clearFilters(); });
    QAction* filterRow = menu.addAction(gridCaption("cxSGridShowFilterRow", "Linha de filtro"), q,
                                        [this](bool on) { q->setFilterRowVisible(on); });
    filterRow->setCheckable(true);
    // setChecked() does not emit triggered, so showing the current state does not call
    // setFilterRowVisible().
    filterRow->setChecked(header->filterRowVisible());
    // The position is in the header's coordinates and must be mapped to the screen. exec() returns
    // only when the menu closes, so the local menu outlives its use.
    menu.exec(header->mapToGlobal(pos));
}
