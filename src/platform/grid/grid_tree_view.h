#pragma once

#include <QTreeView>

// The view: a tree (for groups) that shows "Nenhum registro" when it has no rows.
class GridTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    using QTreeView::updateGeometries;

protected:
    void paintEvent(QPaintEvent* event) override;
};
