#include "platform/grid/data_grid_widget.h"

#include "platform/grid/grid_group_model.h"
#include "platform/grid/grid_sort_filter_model.h"
#include "platform/grid/grid_translation.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The grid's own captions, by the ids of the translation file, with their built-in
// Portuguese texts:
//   scxGridNoDataInfoText        "Nenhum registro"
//   scxGridFilterRowInfoText     "Filtrar"                  (prompt of each filter editor)
//   scxGridGroupByBoxCaption     "Clique com o botão direito no título de uma coluna para agrupar por ela"
//   scxGridGroupedByCaption      "Agrupado por: %1"
//   cxSGridSortColumnAsc         "Ordenar crescente"
//   cxSGridSortColumnDesc        "Ordenar decrescente"
//   cxSGridClearSorting          "Remover ordenação"
//   cxSGridGroupByThisField      "Agrupar por esta coluna"
//   cxSGridRemoveThisGroupItem   "Remover agrupamento"
//   cxSGridFullExpand            "Expandir tudo"
//   cxSGridFullCollapse          "Recolher tudo"
//   cxSGridClearColumnFilter     "Limpar filtro da coluna"
//   cxSGridClearFilter           "Limpar todos os filtros"
//   cxSGridShowFilterRow         "Linha de filtro"
namespace {

QString caption(const char* id, const char* fallback) {
    return gridTranslation::caption(QString::fromLatin1(id), QString::fromUtf8(fallback));
}

const QColor gridLineColour(0xD9, 0xD9, 0xD9);
constexpr int tickColumnWidth = 26;
constexpr int filterDelayMs = 250;

// Paints a tick column as a centred check box and toggles it on any click in the cell (the
// toolkit's own delegate toggles only on the box); draws the grid lines of every cell.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isTick(const QModelIndex& index) {
        return index.flags().testFlag(Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).isValid();
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (isTick(index)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QWidget* widget = opt.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            QStyleOptionViewItem box = opt;
            if (widget && !(opt.state & QStyle::State_Selected))
                box.palette = widget->palette(); // the row's text colour is not the box's
            const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
            const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
            box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
            box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
            box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        painter->save();
        painter->setPen(gridLineColour);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    // A little air above and below the text, so that a tick box does not touch the row lines.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height()) + 4);
        return size;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!isTick(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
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
};

// The header with an optional filter row under the captions: one line editor per column, children
// of the header's viewport so that they scroll with it.
class FilterHeader : public QHeaderView {
public:
    explicit FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
        connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
        connect(this, &QHeaderView::geometriesChanged, this, [this] { placeEditors(); });
    }

    bool filterRowVisible() const { return filterRow_; }
    void setFilterRowVisible(bool visible) {
        if (filterRow_ == visible)
            return;
        filterRow_ = visible;
        for (QLineEdit* editor : std::as_const(editors_))
            if (editor)
                editor->setVisible(visible);
        updateGeometry();
        placeEditors();
        viewport()->update();
    }

    // One editor per logical column; nullptr for a column that cannot be filtered.
    void setEditors(const QList<QLineEdit*>& editors) {
        for (QLineEdit* editor : std::as_const(editors_))
            delete editor;
        editors_ = editors;
        for (QLineEdit* editor : std::as_const(editors_))
            if (editor) {
                editor->setParent(viewport());
                editor->setVisible(filterRow_);
            }
        placeEditors();
    }
    QLineEdit* editor(int logical) const { return editors_.value(logical); }

    int filterRowHeight() const { return filterRow_ ? fontMetrics().height() + 8 : 0; }

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += filterRowHeight();
        return size;
    }

    void placeEditors() {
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
            editor->setGeometry(sectionViewportPosition(logical) + 1, top + 1, sectionSize(logical) - 2,
                                rowHeight - 2);
            editor->show();
        }
    }

protected:
    // Ascending shows an arrow pointing up, descending one pointing down, as the grid pack did
    // (Qt's header draws them the other way round).
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override {
        QHeaderView::initStyleOptionForIndex(option, logical);
        if (option->sortIndicator == QStyleOptionHeader::SortUp)
            option->sortIndicator = QStyleOptionHeader::SortDown;
        else if (option->sortIndicator == QStyleOptionHeader::SortDown)
            option->sortIndicator = QStyleOptionHeader::SortUp;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        if (!filterRow_) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int rowHeight = filterRowHeight();
        QRect captionRect = rect;
        captionRect.setBottom(rect.bottom() - rowHeight);
        QHeaderView::paintSection(painter, captionRect, logical);
        const QRect filterRect(rect.left(), captionRect.bottom() + 1, rect.width(), rowHeight);
        painter->fillRect(filterRect, palette().base());
        painter->setPen(gridLineColour);
        painter->drawLine(filterRect.topRight(), filterRect.bottomRight());
        painter->drawLine(filterRect.bottomLeft(), filterRect.bottomRight());
    }

    void resizeEvent(QResizeEvent* event) override {
        QHeaderView::resizeEvent(event);
        placeEditors();
    }

    bool inFilterRow(const QPoint& pos) const { return filterRow_ && pos.y() >= height() - filterRowHeight(); }

    // Clicks in the filter row (beside the editors) neither sort nor drag.
    void mousePressEvent(QMouseEvent* event) override {
        if (inFilterRow(event->position().toPoint()))
            return event->accept();
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (inFilterRow(event->position().toPoint()) && !(event->buttons() & Qt::LeftButton))
            return event->accept();
        QHeaderView::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (inFilterRow(event->position().toPoint()))
            return event->accept();
        QHeaderView::mouseDoubleClickEvent(event);
    }

private:
    bool filterRow_ = true;
    QList<QLineEdit*> editors_;
};

// The view: a tree (for groups) that shows "Nenhum registro" when it has no rows.
class GridTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    using QTreeView::updateGeometries;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTreeView::paintEvent(event);
        if (model() && model()->rowCount() == 0) {
            QPainter painter(viewport());
            painter.setPen(QColor(0x70, 0x70, 0x70));
            const QRect area = viewport()->rect().adjusted(4, 8, -4, 0);
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, caption("scxGridNoDataInfoText", "Nenhum registro"));
        }
    }
};

} // namespace

// Footer texts as the header data of an empty table, so a QHeaderView under the grid shows them
// in sections that follow the grid's columns.
class DataGridFooterModel : public QAbstractTableModel {
public:
    DataGridFooterModel(GridModel* grid, std::function<QString(int)> text, QObject* parent)
        : QAbstractTableModel(parent), grid_(grid), text_(std::move(text)) {}
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->columnCount();
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return text_(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void changed() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

private:
    GridModel* grid_;
    std::function<QString(int)> text_;
};

class DataGrid::Impl : public QObject {
public:
    struct SummaryItem {
        QString field;
        Summary kind;
        QString format;
    };

    explicit Impl(DataGrid* owner) : QObject(owner), q(owner) {}

    DataGrid* q;
    GridModel* model = nullptr;
    GridSortFilterModel* sortFilter = nullptr;
    GridGroupModel* groups = nullptr;
    GridTreeView* view = nullptr;
    FilterHeader* header = nullptr;
    QHeaderView* footer = nullptr;
    DataGridFooterModel* footerModel = nullptr;
    QLabel* groupPanel = nullptr;
    QScrollBar* hbar = nullptr;
    QList<SummaryItem> summaries;
    QHash<int, QString> footerTexts;
    bool footerDirty = true;
    bool footerNoticePending = false;
    int footerExplicit = -1; // -1: shown when there are summaries
    bool groupPanelVisible = false;
    bool autoWidth = false;
    bool fitToContentPending = true;
    bool fixingMoves = false;
    QHash<int, int> fixedVisual; // tick column -> its visual position
    QHash<QString, QTimer*> filterTimers;
    int indentedColumn = -1; // the column widened for the group indentation
    // Sorting and grouping by field, so that a new column list keeps them.
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QString groupField;

    // ---- columns ----

    void applyColumns() {
        const QList<GridColumn>& columns = model->columns();
        indentedColumn = -1;
        footerModel->reset();
        fixedVisual.clear();
        QList<QLineEdit*> editors;
        for (int c = 0; c < columns.size(); ++c) {
            const GridColumn& column = columns[c];
            view->setColumnHidden(c, !column.visible);
            footer->setSectionHidden(c, !column.visible);
            int width = column.width;
            if (width <= 0)
                width = column.checkBox ? tickColumnWidth
                                        : header->fontMetrics().horizontalAdvance(column.caption) + 24;
            header->resizeSection(c, width);
            header->setSectionResizeMode(c, column.checkBox ? QHeaderView::Fixed : QHeaderView::Interactive);
            if (column.checkBox) {
                fixedVisual.insert(c, header->visualIndex(c));
                editors.append(nullptr);
            } else {
                auto* editor = new QLineEdit;
                editor->setObjectName(QStringLiteral("filtro_") + column.field);
                editor->setPlaceholderText(caption("scxGridFilterRowInfoText", "Filtrar"));
                editor->setClearButtonEnabled(false);
                editor->setText(sortFilter->columnFilter(column.field));
                const QString field = column.field;
                connect(editor, &QLineEdit::textEdited, this, [this, field] { scheduleFilter(field); });
                connect(editor, &QLineEdit::returnPressed, this, [this, field, editor] {
                    if (QTimer* timer = filterTimers.value(field))
                        timer->stop();
                    q->setFilter(field, editor->text());
                });
                editors.append(editor);
            }
        }
        header->setEditors(editors);
        groups->setGroupColumn(groupField.isEmpty() ? -1 : model->columnOf(groupField));
        const int sortColumn = sortField.isEmpty() ? -1 : model->columnOf(sortField);
        view->sortByColumn(sortColumn, sortOrder);
        header->setFirstSectionMovable(!fixedVisual.contains(header->logicalIndex(0)));
        syncFooterSections();
        fitToContentPending = true;
        if (model->rowCount() > 0)
            fitToContent();
        if (autoWidth)
            fitToWidth();
        updateGrouping();
        markFooterDirty();
        updateFooterVisibility();
    }

    void scheduleFilter(const QString& field) {
        QTimer* timer = filterTimers.value(field);
        if (!timer) {
            timer = new QTimer(this);
            timer->setSingleShot(true);
            timer->setInterval(filterDelayMs);
            connect(timer, &QTimer::timeout, this, [this, field] {
                const int column = model->columnOf(field);
                if (QLineEdit* editor = header->editor(column))
                    q->setFilter(field, editor->text());
            });
            filterTimers.insert(field, timer);
        }
        timer->start();
    }

    // Widths from the caption and the first rows, for columns the window gave no width.
    void fitToContent() {
        if (!fitToContentPending || model->rowCount() == 0)
            return;
        fitToContentPending = false;
        const QFontMetrics metrics = view->fontMetrics();
        const int sample = std::min(model->rowCount(), 200);
        const QList<GridColumn>& columns = model->columns();
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].width > 0 || columns[c].checkBox)
                continue;
            int width = header->fontMetrics().horizontalAdvance(columns[c].caption) + 24;
            for (int row = 0; row < sample; ++row)
                width = std::max(width, metrics.horizontalAdvance(model->displayText(row, c)) + 14);
            header->resizeSection(c, std::min(width, 320) + (c == indentedColumn ? view->indentation() : 0));
        }
        if (autoWidth)
            fitToWidth();
    }

    void fitToWidth() {
        const int available = view->viewport()->width();
        if (available <= 0)
            return;
        int fixed = 0;
        int flexible = 0;
        QList<int> flexibleColumns;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            if (fixedVisual.contains(c)) {
                fixed += header->sectionSize(c);
            } else {
                flexible += header->sectionSize(c);
                flexibleColumns.append(c);
            }
        }
        if (flexible <= 0 || available <= fixed)
            return;
        const double scale = double(available - fixed) / flexible;
        int used = fixed;
        for (qsizetype i = 0; i < flexibleColumns.size(); ++i) {
            const int c = flexibleColumns[i];
            int width = std::max(20, int(header->sectionSize(c) * scale));
            if (i == flexibleColumns.size() - 1)
                width = std::max(20, available - used);
            used += width;
            header->resizeSection(c, width);
        }
    }

    void syncFooterSections() {
        for (int c = 0; c < header->count() && c < footer->count(); ++c)
            footer->resizeSection(c, header->sectionSize(c));
        for (int visual = 0; visual < header->count() && visual < footer->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            const int from = footer->visualIndex(logical);
            if (from != visual)
                footer->moveSection(from, visual);
        }
        footer->setOffset(header->offset());
    }

    // A tick column cannot be moved: whatever the user drags, the ticks go back to their place.
    void sectionMoved() {
        if (fixingMoves)
            return;
        fixingMoves = true;
        for (auto it = fixedVisual.cbegin(); it != fixedVisual.cend(); ++it)
            if (header->visualIndex(it.key()) != it.value())
                header->moveSection(header->visualIndex(it.key()), it.value());
        fixingMoves = false;
        syncFooterSections();
    }

    // ---- rows ----

    int modelRowOf(const QModelIndex& viewIndex) const {
        if (!viewIndex.isValid() || groups->isGroupRow(viewIndex))
            return -1;
        return sortFilter->mapToSource(groups->mapToSource(viewIndex)).row();
    }

    QModelIndex viewIndexOf(int row, int column) const {
        if (row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount())
            return {};
        return groups->mapFromSource(sortFilter->mapFromSource(model->index(row, column)));
    }

    int firstVisibleColumn(bool skipTicks = false) const {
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

    QList<int> displayedRows() const {
        const QList<int> order = groups->sourceRowsInOrder();
        QList<int> rows;
        rows.reserve(order.size());
        for (int r : order)
            rows.append(sortFilter->mapToSource(sortFilter->index(r, 0)).row());
        return rows;
    }

    // ---- groups ----

    void updateGrouping() {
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

    void updateSpans() {
        if (!groups->isGrouped())
            return;
        for (int g = 0; g < groups->groupCount(); ++g)
            view->setFirstColumnSpanned(g, QModelIndex(), true);
    }

    void updateGroupPanel() {
        groupPanel->setVisible(groupPanelVisible);
        if (groups->isGrouped())
            groupPanel->setText(caption("scxGridGroupedByCaption", "Agrupado por: %1")
                                    .arg(model->columns().value(groups->groupColumn()).caption));
        else
            groupPanel->setText(caption("scxGridGroupByBoxCaption",
                                        "Clique com o botão direito no título de uma coluna para agrupar por ela"));
    }

    // ---- footer ----

    void markFooterDirty() {
        footerDirty = true;
        if (footerNoticePending || summaries.isEmpty())
            return;
        footerNoticePending = true;
        QTimer::singleShot(0, this, [this] {
            footerNoticePending = false;
            footerModel->changed();
        });
    }

    QString summaryText(const SummaryItem& item, int column) const {
        const GridColumn& gridColumn = model->columns()[column];
        double value = 0;
        if (item.kind == Summary::Count) {
            value = sortFilter->rowCount();
        } else {
            for (int r = 0; r < sortFilter->rowCount(); ++r) {
                const QVariant& cell = model->cellValue(sortFilter->mapToSource(sortFilter->index(r, 0)).row(), column);
                if (isNumericValue(cell))
                    value += cell.toDouble();
            }
        }
        QString shown;
        if (item.kind == Summary::Count)
            shown = formatWithMask(value, QStringLiteral("##,##0"));
        else if (gridColumn.displayFormat.isEmpty() || gridColumn.checkBox)
            shown = formatWithMask(value, QStringLiteral("##,##0.##"));
        else
            shown = formatWithMask(value, gridColumn.displayFormat);
        if (item.format.isEmpty())
            return shown;
        if (item.format.contains(QLatin1String("%1")))
            return QString(item.format).replace(QLatin1String("%1"), shown);
        return formatWithMask(value, item.format); // an old-style mask such as "Total:,0"
    }

    void computeFooter() {
        if (!footerDirty)
            return;
        footerDirty = false;
        footerTexts.clear();
        for (const SummaryItem& item : std::as_const(summaries)) {
            const int column = model->columnOf(item.field);
            if (column < 0)
                continue;
            QString text = summaryText(item, column);
            if (footerTexts.contains(column))
                text = footerTexts.value(column) + u' ' + text;
            footerTexts.insert(column, text);
        }
    }

    QString footerTextAt(int column) {
        computeFooter();
        return footerTexts.value(column);
    }

    void updateFooterVisibility() {
        const bool visible = footerExplicit >= 0 ? footerExplicit == 1 : !summaries.isEmpty();
        footer->setVisible(visible);
    }

    // ---- header menu ----

    void headerMenu(const QPoint& pos) {
        const int column = header->logicalIndexAt(pos);
        QMenu menu(q);
        if (column >= 0) {
            const QString field = model->columns().value(column).field;
            if (view->isSortingEnabled()) {
                menu.addAction(caption("cxSGridSortColumnAsc", "Ordenar crescente"), q,
                               [this, field] { q->sortBy(field, Qt::AscendingOrder); });
                menu.addAction(caption("cxSGridSortColumnDesc", "Ordenar decrescente"), q,
                               [this, field] { q->sortBy(field, Qt::DescendingOrder); });
            }
            menu.addAction(caption("cxSGridGroupByThisField", "Agrupar por esta coluna"), q,
                           [this, field] { q->setGroupBy(field); });
            if (!sortFilter->columnFilter(field).isEmpty())
                menu.addAction(caption("cxSGridClearColumnFilter", "Limpar filtro da coluna"), q,
                               [this, field] { q->setFilter(field, {}); });
        }
        if (view->isSortingEnabled() && sortFilter->sortColumn() >= 0)
            menu.addAction(caption("cxSGridClearSorting", "Remover ordenação"), q, [this] { q->clearSort(); });
        if (groups->isGrouped()) {
            menu.addSeparator();
            menu.addAction(caption("cxSGridRemoveThisGroupItem", "Remover agrupamento"), q,
                           [this] { q->setGroupBy({}); });
            menu.addAction(caption("cxSGridFullExpand", "Expandir tudo"), q, [this] { q->expandAll(); });
            menu.addAction(caption("cxSGridFullCollapse", "Recolher tudo"), q, [this] { q->collapseAll(); });
        }
        menu.addSeparator();
        if (sortFilter->hasFilters())
            menu.addAction(caption("cxSGridClearFilter", "Limpar todos os filtros"), q, [this] { q->clearFilters(); });
        QAction* filterRow = menu.addAction(caption("cxSGridShowFilterRow", "Linha de filtro"), q,
                                            [this](bool on) { q->setFilterRowVisible(on); });
        filterRow->setCheckable(true);
        filterRow->setChecked(header->filterRowVisible());
        menu.exec(header->mapToGlobal(pos));
    }
};

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), model_(new GridModel(this)), impl_(new Impl(this)) {
    Impl& d = *impl_;
    d.model = model_;
    d.sortFilter = new GridSortFilterModel(model_, this);
    d.groups = new GridGroupModel(d.sortFilter, this);

    d.view = new GridTreeView(this);
    d.header = new FilterHeader(d.view);
    d.view->setHeader(d.header);
    d.view->setModel(d.groups);
    d.view->setItemDelegate(new GridDelegate(d.view));
    d.view->setUniformRowHeights(true);
    d.view->setRootIsDecorated(false);
    d.view->setItemsExpandable(false);
    d.view->setSelectionMode(QAbstractItemView::SingleSelection);
    d.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d.view->setFrameShape(QFrame::NoFrame);
    d.view->setAllColumnsShowFocus(true);
    d.view->setAnimated(false);
    d.view->setIndentation(16);
    d.view->setExpandsOnDoubleClick(true);
    d.view->setObjectName(QStringLiteral("gridView"));

    d.header->setSectionsMovable(true);
    d.header->setStretchLastSection(false);
    d.header->setHighlightSections(false);
    d.header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d.header->setSortIndicator(-1, Qt::AscendingOrder);
    d.header->setContextMenuPolicy(Qt::CustomContextMenu);
    d.view->setSortingEnabled(true);

    d.footerModel = new DataGridFooterModel(model_, [this](int column) { return impl_->footerTextAt(column); }, this);
    d.footer = new QHeaderView(Qt::Horizontal, this);
    d.footer->setObjectName(QStringLiteral("gridFooter"));
    d.footer->setModel(d.footerModel);
    d.footer->setSectionsClickable(false);
    d.footer->setSectionsMovable(false);
    d.footer->setStretchLastSection(false);
    d.footer->setSectionResizeMode(QHeaderView::Fixed);
    d.footer->setHighlightSections(false);
    d.footer->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d.footer->setFocusPolicy(Qt::NoFocus);
    d.footer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    d.footer->setFixedHeight(d.footer->fontMetrics().height() + 10);
    d.footer->hide();

    d.hbar = new QScrollBar(Qt::Horizontal, this);
    d.hbar->setObjectName(QStringLiteral("gridHorizontalScrollBar"));
    d.hbar->hide();

    d.groupPanel = new QLabel(this);
    d.groupPanel->setObjectName(QStringLiteral("gridGroupPanel"));
    d.groupPanel->setContentsMargins(6, 4, 6, 4);
    d.groupPanel->setAutoFillBackground(true);
    QPalette panelPalette = d.groupPanel->palette();
    panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Mid).lighter(150));
    panelPalette.setColor(QPalette::WindowText, panelPalette.color(QPalette::Dark).darker(150));
    d.groupPanel->setPalette(panelPalette);
    d.groupPanel->hide();

    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("gridBody"));
    body->setFrameShape(QFrame::StyledPanel);
    body->setFrameShadow(QFrame::Sunken);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(1, 1, 1, 1);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(d.view, 1);
    bodyLayout->addWidget(d.footer);
    bodyLayout->addWidget(d.hbar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d.groupPanel);
    layout->addWidget(body, 1);
    setFocusProxy(d.view);

    // The outer scroll bar stands in for the view's own, so the footer sits between rows and bar.
    QScrollBar* inner = d.view->horizontalScrollBar();
    auto syncBar = [this, inner] {
        Impl& i = *impl_;
        i.hbar->setRange(inner->minimum(), inner->maximum());
        i.hbar->setPageStep(inner->pageStep());
        i.hbar->setSingleStep(inner->singleStep());
        i.hbar->setValue(inner->value());
        i.hbar->setVisible(inner->maximum() > inner->minimum() && !i.autoWidth);
    };
    connect(inner, &QScrollBar::rangeChanged, this, syncBar);
    connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
        impl_->hbar->setValue(value);
        impl_->footer->setOffset(impl_->header->offset());
    });
    connect(d.hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(d.header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < impl_->footer->count())
            impl_->footer->resizeSection(logical, size);
    });
    connect(d.header, &QHeaderView::sectionMoved, this, [this] { impl_->sectionMoved(); });
    connect(d.header, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        impl_->sortField = logical >= 0 ? model_->columns().value(logical).field : QString();
        impl_->sortOrder = order;
    });
    connect(d.header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { impl_->headerMenu(pos); });

    connect(model_, &GridModel::columnsChanged, this, [this] { impl_->applyColumns(); });
    connect(model_, &GridModel::columnVisibilityChanged, this, [this](int column, bool visible) {
        impl_->view->setColumnHidden(column, !visible);
        impl_->footer->setSectionHidden(column, !visible);
        impl_->header->placeEditors();
        if (impl_->autoWidth)
            impl_->fitToWidth();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        impl_->fitToContent();
        impl_->markFooterDirty();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { impl_->markFooterDirty(); });
    auto groupsChanged = [this] {
        impl_->updateSpans();
        impl_->markFooterDirty();
    };
    connect(d.groups, &QAbstractItemModel::layoutChanged, this, groupsChanged);
    connect(d.groups, &QAbstractItemModel::modelReset, this, groupsChanged);
    connect(d.sortFilter, &QAbstractItemModel::rowsInserted, this, [this] { impl_->markFooterDirty(); });
    connect(d.sortFilter, &QAbstractItemModel::rowsRemoved, this, [this] { impl_->markFooterDirty(); });

    connect(d.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit focusedRowChanged(impl_->modelRowOf(current)); });
    connect(d.view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = impl_->modelRowOf(index);
        if (row >= 0)
            emit rowDoubleClicked(row);
    });
    d.view->viewport()->installEventFilter(this);
    d.updateGroupPanel();
}

DataGrid::~DataGrid() {
    // Children go before the connections do: nothing may reach the grid while they are destroyed.
    Impl& d = *impl_;
    d.view->viewport()->removeEventFilter(this);
    const QList<QObject*> senders = {model_, d.sortFilter, d.groups, d.view, d.header, d.view->selectionModel(),
                                     d.view->horizontalScrollBar(), d.hbar, d.footer};
    for (QObject* sender : senders) {
        QObject::disconnect(sender, nullptr, this, nullptr);
        QObject::disconnect(sender, nullptr, impl_, nullptr);
    }
    for (QTimer* timer : std::as_const(d.filterTimers))
        timer->stop();
}

QTreeView* DataGrid::view() const {
    return impl_->view;
}

QList<int> DataGrid::displayedRows() const {
    return impl_->displayedRows();
}

int DataGrid::displayedRowCount() const {
    return impl_->sortFilter->rowCount();
}

QList<DataGrid::Line> DataGrid::displayedLines() const {
    const Impl& d = *impl_;
    QList<Line> lines;
    if (!d.groups->isGrouped()) {
        for (int row : d.displayedRows())
            lines.append(Line{row, -1, {}});
        return lines;
    }
    for (int g = 0; g < d.groups->groupCount(); ++g) {
        lines.append(Line{-1, g, d.groups->groupText(g)});
        const QModelIndex parent = d.groups->groupIndex(g);
        const int count = d.groups->rowCount(parent);
        for (int i = 0; i < count; ++i)
            lines.append(Line{d.modelRowOf(d.groups->index(i, 0, parent)), -1, {}});
    }
    return lines;
}

QModelIndex DataGrid::viewIndex(int row, const QString& field) const {
    return impl_->viewIndexOf(row, model_->columnOf(field));
}

int DataGrid::focusedRow() const {
    return impl_->modelRowOf(impl_->view->currentIndex());
}

void DataGrid::setFocusedRow(int row) {
    Impl& d = *impl_;
    const QModelIndex index = d.viewIndexOf(row, d.firstVisibleColumn());
    if (!index.isValid()) {
        if (row < 0)
            d.view->setCurrentIndex({});
        return;
    }
    if (index.parent().isValid())
        d.view->expand(index.parent());
    d.view->setCurrentIndex(index);
    d.view->scrollTo(index);
}

void DataGrid::sortBy(const QString& field, Qt::SortOrder order) {
    const int column = model_->columnOf(field);
    if (column < 0)
        return;
    impl_->view->sortByColumn(column, order);
}

QString DataGrid::sortField() const {
    const int column = impl_->sortFilter->sortColumn();
    return column < 0 ? QString() : model_->columns().value(column).field;
}

Qt::SortOrder DataGrid::sortOrder() const {
    return impl_->sortFilter->sortOrder();
}

void DataGrid::clearSort() {
    impl_->view->sortByColumn(-1, Qt::AscendingOrder);
    impl_->header->setSortIndicator(-1, Qt::AscendingOrder);
    impl_->sortField.clear();
}

void DataGrid::setSortingAllowed(bool allowed) {
    impl_->view->setSortingEnabled(allowed);
    impl_->header->setSectionsClickable(true); // the filter row and resizing still work
}

bool DataGrid::isSortingAllowed() const {
    return impl_->view->isSortingEnabled();
}

void DataGrid::setFilter(const QString& field, const QString& text) {
    Impl& d = *impl_;
    const int column = model_->columnOf(field);
    if (QLineEdit* editor = d.header->editor(column); editor && editor->text() != text)
        editor->setText(text);
    if (d.sortFilter->columnFilter(field) == text.trimmed())
        return;
    d.groups->beginBulkChange();
    d.sortFilter->setColumnFilter(field, text);
    d.groups->endBulkChange();
    d.markFooterDirty();
    emit filterChanged();
}

QString DataGrid::filter(const QString& field) const {
    return impl_->sortFilter->columnFilter(field);
}

bool DataGrid::hasFilters() const {
    return impl_->sortFilter->hasFilters();
}

void DataGrid::clearFilters() {
    Impl& d = *impl_;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (QLineEdit* editor = d.header->editor(c))
            editor->clear();
    if (!d.sortFilter->hasFilters())
        return;
    d.groups->beginBulkChange();
    d.sortFilter->clearFilters();
    d.groups->endBulkChange();
    d.markFooterDirty();
    emit filterChanged();
}

void DataGrid::setFilterRowVisible(bool visible) {
    impl_->header->setFilterRowVisible(visible);
    impl_->view->updateGeometries();
}

bool DataGrid::isFilterRowVisible() const {
    return impl_->header->filterRowVisible();
}

void DataGrid::setGroupBy(const QString& field) {
    Impl& d = *impl_;
    const int column = field.isEmpty() ? -1 : model_->columnOf(field);
    d.groupField = column < 0 ? QString() : model_->columns()[column].field;
    d.groups->setGroupColumn(column);
    d.updateGrouping();
}

QString DataGrid::groupBy() const {
    const int column = impl_->groups->groupColumn();
    return column < 0 ? QString() : model_->columns().value(column).field;
}

void DataGrid::expandAll() {
    if (impl_->groups->isGrouped())
        impl_->view->expandAll();
}

void DataGrid::collapseAll() {
    impl_->view->collapseAll();
}

void DataGrid::setGroupPanelVisible(bool visible) {
    impl_->groupPanelVisible = visible;
    impl_->updateGroupPanel();
}

bool DataGrid::isGroupPanelVisible() const {
    return impl_->groupPanelVisible;
}

void DataGrid::setFooterSummary(const QString& field, Summary kind, const QString& format) {
    Impl& d = *impl_;
    for (qsizetype i = 0; i < d.summaries.size(); ++i)
        if (d.summaries[i].field.compare(field, Qt::CaseInsensitive) == 0 && d.summaries[i].kind == kind)
            d.summaries.removeAt(i--);
    d.summaries.append({field, kind, format});
    d.updateFooterVisibility();
    d.markFooterDirty();
}

void DataGrid::clearFooterSummaries() {
    impl_->summaries.clear();
    impl_->footerTexts.clear();
    impl_->updateFooterVisibility();
    impl_->footerModel->changed();
}

QString DataGrid::footerText(const QString& field) const {
    return impl_->footerTextAt(model_->columnOf(field));
}

void DataGrid::setFooterVisible(bool visible) {
    impl_->footerExplicit = visible ? 1 : 0;
    impl_->updateFooterVisibility();
}

bool DataGrid::isFooterVisible() const {
    return impl_->footerExplicit >= 0 ? impl_->footerExplicit == 1 : !impl_->summaries.isEmpty();
}

QList<GridColumn> DataGrid::visibleColumns() const {
    const Impl& d = *impl_;
    QList<GridColumn> columns;
    for (int visual = 0; visual < d.header->count(); ++visual) {
        const int logical = d.header->logicalIndex(visual);
        if (logical < model_->columnCount() && model_->columns()[logical].visible)
            columns.append(model_->columns()[logical]);
    }
    return columns;
}

void DataGrid::setColumnVisible(const QString& field, bool visible) {
    model_->setColumnVisible(model_->columnOf(field), visible);
}

int DataGrid::columnWidth(const QString& field) const {
    const int column = model_->columnOf(field);
    if (column < 0 || impl_->header->isSectionHidden(column))
        return 0;
    return impl_->header->sectionSize(column);
}

void DataGrid::setColumnWidth(const QString& field, int width) {
    const int column = model_->columnOf(field);
    if (column >= 0)
        impl_->header->resizeSection(column, width);
}

void DataGrid::setColumnAutoWidth(bool on) {
    Impl& d = *impl_;
    d.autoWidth = on;
    d.hbar->setVisible(!on && d.view->horizontalScrollBar()->maximum() > 0);
    if (on)
        d.fitToWidth();
}

bool DataGrid::columnAutoWidth() const {
    return impl_->autoWidth;
}

void DataGrid::setHeaderAlignment(Qt::Alignment alignment) {
    impl_->header->setDefaultAlignment(alignment);
}

void DataGrid::tickDisplayedRows(const QString& field, TickAction action) {
    expandAll();
    const QList<int> rows = displayedRows();
    if (rows.isEmpty())
        return;
    QVariantList values;
    values.reserve(rows.size());
    for (int row : rows) {
        const QVariant current = model_->value(row, field);
        bool checked = action == TickAction::Check;
        if (action == TickAction::Invert)
            checked = current.isNull() || current.toDouble() == 0;
        QVariant value(checked ? 1.0 : 0.0);
        if (current.typeId() == QMetaType::LongLong)
            value = QVariant(qlonglong(checked ? 1 : 0));
        else if (current.typeId() == QMetaType::Int)
            value = QVariant(checked ? 1 : 0);
        values.append(value);
    }
    model_->setValues(rows, field, values);
    setFocusedRow(rows.last());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == impl_->view->viewport() && event->type() == QEvent::Resize && impl_->autoWidth)
        QTimer::singleShot(0, impl_, [this] { impl_->fitToWidth(); });
    return QWidget::eventFilter(watched, event);
}
