/*
 * Paints the normal tree, then adds a grey caption, centred near the top, when the model has no
 * top-level rows; without a model it adds nothing.
 */
#include "platform/grid/grid_tree_view.h"

#include "platform/grid/grid_style.h"

#include <QPainter>

void GridTreeView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(QColor(0x70, 0x70, 0x70));
        const QRect area = viewport()->rect().adjusted(4, 8, -4, 0);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop,
                         gridCaption("scxGridNoDataInfoText", "Nenhum registro"));
    }
}
