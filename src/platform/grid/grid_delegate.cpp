/*
 * Draws the cells of the grid and handles clicks and keys in tick cells. Each cell is first
 * classed as tick or ordinary by isTick; ordinary cells go to the base delegate, while tick cells
 * get a centred box and their own toggle rule. A toggle is written through the model's check state
 * role, and painting reads the same role back.
 */
#include "platform/grid/grid_delegate.h"

#include "platform/grid/grid_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

bool GridDelegate::isTick(const QModelIndex& index) {
    // Both conditions count: a checkable cell whose model returns no check state is treated as
    // ordinary.
    return index.flags().testFlag(Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).isValid();
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (isTick(index)) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Without its indicator and text the item draws only background and selection, which
        // leaves room for the centred box below.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = opt;
        if (widget && !(opt.state & QStyle::State_Selected))
            box.palette = widget->palette(); // the row's text colour is not the box's
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        // With a centre at x 50 and a box 13 wide, the box starts at 44, since 13 / 2 rounds down
        // to 6.
        box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
        // The old check flags are cleared first so that exactly one remains. Only Qt::Checked
        // shows as on; a partial state shows as off.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |=
            index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Drawn after the content so that no background covers the lines. Each cell draws only its
    // right and bottom edge, so neighbours do not double them.
    painter->save();
    painter->setPen(gridLineColour);
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A base height of 17 with a 16 pixel font gives 21.
    size.setHeight(std::max(size.height(), option.fontMetrics.height()) + 4);
    return size;
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!isTick(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A button pressed in the cell but released outside it does not toggle.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the first click already toggled
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
