#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QList>

// The header with an optional filter row under the captions: one line editor per column, children
// of the header's viewport so that they scroll with it.
class FilterHeader : public QHeaderView {
public:
    explicit FilterHeader(QWidget* parent);

    bool filterRowVisible() const { return filterRow_; }
    void setFilterRowVisible(bool visible);

    // One editor per logical column; nullptr for a column that cannot be filtered.
    void setEditors(const QList<QLineEdit*>& editors);
    QLineEdit* editor(int logical) const { return editors_.value(logical); }

    int filterRowHeight() const { return filterRow_ ? fontMetrics().height() + 8 : 0; }

    QSize sizeHint() const override;

    void placeEditors();

protected:
    // Ascending shows an arrow pointing up, descending one pointing down, as the grid pack did
    // (Qt's header draws them the other way round).
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override;

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

    void resizeEvent(QResizeEvent* event) override;

    bool inFilterRow(const QPoint& pos) const {
        return filterRow_ && pos.y() >= height() - filterRowHeight();
    }

    // Clicks in the filter row (beside the editors) neither sort nor drag.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool filterRow_ = true;
    QList<QLineEdit*> editors_;
};
