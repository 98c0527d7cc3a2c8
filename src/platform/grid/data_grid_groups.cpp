// Grouping: the branch column, the group rows spanning the grid, the panel that tells the grouping.
#include "platform/grid/data_grid_impl.h"

#include "platform/grid/grid_style.h"

void DataGrid::Impl::updateGrouping() {
    const bool grouped = groups->isGrouped();
    view->setRootIsDecorated(grouped);
    view->setItemsExpandable(grouped);
    // The branch and its indentation go at the left of the row, in the first column, which
    // grows by the indentation while the rows are grouped (a tick column keeps its box).
    if (indentedColumn >= 0 && indentedColumn < header->count())
        header->resizeSection(indentedColumn, header->sectionSize(indentedColumn) - view->indentation());
    indentedColumn = -1;
    if (grouped) {
        indentedColumn = firstVisibleColumn();
        view->setTreePosition(indentedColumn);
        header->resizeSection(indentedColumn, header->sectionSize(indentedColumn) + view->indentation());
    }
    updateSpans();
    updateGroupPanel();
}

void DataGrid::Impl::updateSpans() {
    if (!groups->isGrouped())
        return;
    for (int g = 0; g < groups->groupCount(); ++g)
        view->setFirstColumnSpanned(g, QModelIndex(), true);
}

void DataGrid::Impl::updateGroupPanel() {
    groupPanel->setVisible(groupPanelVisible);
    if (groups->isGrouped())
        groupPanel->setText(gridCaption("scxGridGroupedByCaption", "Agrupado por: %1")
                                .arg(model->columns().value(groups->groupColumn()).caption));
    else
        groupPanel->setText(
            gridCaption("scxGridGroupByBoxCaption",
                        "Clique com o botão direito no título de uma coluna para agrupar por ela"));
}
