/*
 * Extends the table header with a row of line editors below the captions. The height of that row
 * is added to the size hint, cut off the caption when a section is painted, and used to place the
 * editors, so all three rest on filterRowHeight. Whenever sections move, resize or change
 * geometry, placeEditors lays the editors out again. Mouse presses in the row are kept from the
 * base header.
 */
#include "platform/grid/grid_filter_header.h"

#include "platform/grid/grid_style.h"

#include <QMouseEvent>
#include <QPainter>

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { placeEditors(); });
}

void FilterHeader::setFilterRowVisible(bool visible) {
    if (filterRow_ == visible)
        return;
    filterRow_ = visible;
    // This shows the editors of hidden columns too; placeEditors below hides those again.
    for (QLineEdit* editor : std::as_const(editors_))
        if (editor)
            editor->setVisible(visible);
    updateGeometry();
    placeEditors();
    viewport()->update();
}

// The header owns the editors and deletes the old ones here, so callers must not keep pointers to
// them or pass an installed editor in again.
void FilterHeader::setEditors(const QList<QLineEdit*>& editors) {
    for (QLineEdit* editor : std::as_const(editors_))
        delete editor;
    editors_ = editors;
    for (QLineEdit* editor : std::as_const(editors_))
        if (editor) {
            // setParent hides a widget, so the visibility has to be set after it.
            editor->setParent(viewport());
            editor->setVisible(filterRow_);
        }
    placeEditors();
}

QSize FilterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.rheight() += filterRowHeight();
    return size;
}

void FilterHeader::placeEditors() {
    const int rowHeight = filterRowHeight();
    const int top = viewport()->height() - rowHeight;
    for (int logical = 0; logical < editors_.size(); ++logical) {
        QLineEdit* editor = editors_[logical];
        if (!editor)
            continue;
        if (!filterRow_ || isSectionHidden(logical) || logical >= count()) {
            editor->hide();
            continue;
        }
        // The viewport position already includes the scroll offset. One pixel is left free on each
        // side for the grid lines: a section at 100, 80 wide, gets an editor at 101, 78 wide.
        editor->setGeometry(sectionViewportPosition(logical) + 1, top + 1, sectionSize(logical) - 2,
                            rowHeight - 2);
        editor->show();
    }
}

void FilterHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const {
    QHeaderView::initStyleOptionForIndex(option, logical);
    // The else matters: with two separate ifs the second would turn the arrow straight back.
    if (option->sortIndicator == QStyleOptionHeader::SortUp)
        option->sortIndicator = QStyleOptionHeader::SortDown;
    else if (option->sortIndicator == QStyleOptionHeader::SortDown)
        option->sortIndicator = QStyleOptionHeader::SortUp;
}

void FilterHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!filterRow_) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    const int rowHeight = filterRowHeight();
    QRect captionRect = rect;
    // For a section from y 0 to 49 and a row height of 24, the caption ends at 25 and the filter
    // part covers 26 to 49.
    captionRect.setBottom(rect.bottom() - rowHeight);
    QHeaderView::paintSection(painter, captionRect, logical);
    const QRect filterRect(rect.left(), captionRect.bottom() + 1, rect.width(), rowHeight);
    painter->fillRect(filterRect, palette().base());
    painter->setPen(gridLineColour);
    painter->drawLine(filterRect.topRight(), filterRect.bottomRight());
    painter->drawLine(filterRect.bottomLeft(), filterRect.bottomRight());
}

void FilterHeader::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    placeEditors();
}

void FilterHeader::mousePressEvent(QMouseEvent* event) {
    if (inFilterRow(event->position().toPoint()))
        return event->accept();
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (inFilterRow(event->position().toPoint()) && !(event->buttons() & Qt::LeftButton))
        return event->accept();
    QHeaderView::mouseReleaseEvent(event);
}

void FilterHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    // Passed on, a double click on a section edge would make the tree view resize that column to
    // its contents.
    if (inFilterRow(event->position().toPoint()))
        return event->accept();
    QHeaderView::mouseDoubleClickEvent(event);
}
