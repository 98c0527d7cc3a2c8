#pragma once

#include <QStyledItemDelegate>

// Paints a tick column as a centred check box and toggles it on any click in the cell (the
// toolkit's own delegate toggles only on the box); draws the grid lines of every cell.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isTick(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // A little air above and below the text, so that a tick box does not touch the row lines.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
