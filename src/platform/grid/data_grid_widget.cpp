/*
 * Builds the grid from a chain of models, GridModel to sort and filter model to group model, shown
 * by a tree view with a filter header above and a footer header and separate scroll bar below.
 * Calls from outside use model rows and field names, which are turned into view indexes and
 * columns here. Signals of the models and of the header keep the footer, the filter editors and
 * the scroll bar in step with the view. Changes to sorting, filtering, grouping or column
 * visibility go to the model or view that holds that state, and the rest of the control follows
 * from there.
 */
#include "platform/grid/data_grid_widget.h"

#include "platform/grid/data_grid_impl.h"
#include "platform/grid/grid_delegate.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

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
    // This has to come before setSortingEnabled(true), which sorts at once by whatever section the
    // indicator names. With -1 the rows start in the model's own order.
    d.header->setSortIndicator(-1, Qt::AscendingOrder);
    d.header->setContextMenuPolicy(Qt::CustomContextMenu);
    d.view->setSortingEnabled(true);

    // The footer model asks for each text through this callback when the footer paints or
    // measures, so it stores no texts itself.
    d.footerModel = new DataGridFooterModel(
        model_, [this](int column) { return impl_->footerTextAt(column); }, this);
    d.footer = new QHeaderView(Qt::Horizontal, this);
    d.footer->setObjectName(QStringLiteral("gridFooter"));
    d.footer->setModel(d.footerModel);
    d.footer->setSectionsClickable(false);
    d.footer->setSectionsMovable(false);
    d.footer->setStretchLastSection(false);
    // The user cannot drag footer sections; their widths are only set from code, by following the
    // header's sectionResized signal below.
    d.footer->setSectionResizeMode(QHeaderView::Fixed);
    d.footer->setHighlightSections(false);
    d.footer->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d.footer->setFocusPolicy(Qt::NoFocus);
    // The Ignored policy keeps the footer's own width hint out of the layout, so wide columns do
    // not push the grid wider. The height is the font height plus 10, so a 16 pixel font gives 26.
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
    // Copies the state of the view's hidden bar to the outer one. The range goes first, because
    // setValue clamps to the range in force. The outer bar shows only when there is something to
    // scroll and auto width is off.
    auto syncBar = [this, inner] {
        Impl& i = *impl_;
        i.hbar->setRange(inner->minimum(), inner->maximum());
        i.hbar->setPageStep(inner->pageStep());
        i.hbar->setSingleStep(inner->singleStep());
        i.hbar->setValue(inner->value());
        i.hbar->setVisible(inner->maximum() > inner->minimum() && !i.autoWidth);
    };
    connect(inner, &QScrollBar::rangeChanged, this, syncBar);
    // The footer is a separate header that does not scroll with the view, so it takes over the
    // header's offset whenever the view scrolls.
    connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
        impl_->hbar->setValue(value);
        impl_->footer->setOffset(impl_->header->offset());
    });
    // The two bars drive each other without looping, because a scroll bar emits valueChanged only
    // when its value really changes.
    connect(d.hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // The header can report a section the footer does not have, for instance while columns are
    // being set, so such a resize is skipped.
    connect(d.header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < impl_->footer->count())
            impl_->footer->resizeSection(logical, size);
    });
    connect(d.header, &QHeaderView::sectionMoved, this, [this] { impl_->sectionMoved(); });
    // The sort is remembered by field name rather than by section number. Section -1 means no sort
    // and leaves the name empty.
    connect(d.header, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        impl_->sortField = logical >= 0 ? model_->columns().value(logical).field : QString();
        impl_->sortOrder = order;
    });
    connect(d.header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { impl_->headerMenu(pos); });

    connect(model_, &GridModel::columnsChanged, this, [this] { impl_->applyColumns(); });
    // View and footer keep separate hidden states, so both are set. The editors are placed again
    // because the sections after this one shift, and in auto width mode the widths are fitted anew
    // to the columns left.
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
    // A layout change or reset of the group model can move or replace group rows, so the spans are
    // renewed together with the footer.
    auto groupsChanged = [this] {
        impl_->updateSpans();
        impl_->markFooterDirty();
    };
    connect(d.groups, &QAbstractItemModel::layoutChanged, this, groupsChanged);
    connect(d.groups, &QAbstractItemModel::modelReset, this, groupsChanged);
    connect(d.sortFilter, &QAbstractItemModel::rowsInserted, this, [this] { impl_->markFooterDirty(); });
    connect(d.sortFilter, &QAbstractItemModel::rowsRemoved, this, [this] { impl_->markFooterDirty(); });

    // The selection model exists only once setModel has run, so this connection has to come after
    // it. Focus on a group row, or no focus, is reported as -1.
    connect(d.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit focusedRowChanged(impl_->modelRowOf(current)); });
    // A double click on a group row maps to -1 and emits nothing, so receivers of rowDoubleClicked
    // get only real model rows.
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
    // The viewport is destroyed later, by the base class destructor, when the DataGrid part of the
    // object is already gone. Its events must not come here by then.
    d.view->viewport()->removeEventFilter(this);
    // Each object that signals into the grid belongs in this list. A new connection from another
    // sender to the grid or to impl_ needs its sender added here.
    const QList<QObject*> senders = {model_,
                                     d.sortFilter,
                                     d.groups,
                                     d.view,
                                     d.header,
                                     d.view->selectionModel(),
                                     d.view->horizontalScrollBar(),
                                     d.hbar,
                                     d.footer};
    // A null signal and a null slot drop every connection between the pair. Both receivers are
    // cleared, since a connection may have either the grid or impl_ as its context.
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

// Counts the rows that pass the filters. Group rows are not included, because they are added one
// model further up.
int DataGrid::displayedRowCount() const {
    return impl_->sortFilter->rowCount();
}

// Each group gives its heading line and then its data rows, whether or not the view shows it
// expanded. Groups of 2 and 1 rows give five lines: heading 0, two rows, heading 1, one row.
// Without grouping the lines are just displayedRows.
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

// A negative row clears the focus. A row that is filtered out or past the end also has no view
// index, but it leaves the focus where it was.
void DataGrid::setFocusedRow(int row) {
    Impl& d = *impl_;
    const QModelIndex index = d.viewIndexOf(row, d.firstVisibleColumn());
    if (!index.isValid()) {
        if (row < 0)
            d.view->setCurrentIndex({});
        return;
    }
    // A row inside a collapsed group is opened to view before it takes the focus.
    if (index.parent().isValid())
        d.view->expand(index.parent());
    d.view->setCurrentIndex(index);
    d.view->scrollTo(index);
}

void DataGrid::sortBy(const QString& field, Qt::SortOrder order) {
    const int column = model_->columnOf(field);
    if (column < 0)
        return;
    // The view passes the column on to the header's indicator, so the arrow and the remembered
    // sort field follow. It sorts even when sorting by clicks is switched off.
    impl_->view->sortByColumn(column, order);
}

// Asks the sort and filter model, which does the sorting, rather than the field name remembered
// from the header.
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
    // The view switches the clickable state of the header along with sorting, so the next line has
    // to come after this one. Switching sorting on also sorts at once by the current indicator.
    impl_->view->setSortingEnabled(allowed);
    impl_->header->setSectionsClickable(true); // the filter row and resizing still work
}

bool DataGrid::isSortingAllowed() const {
    return impl_->view->isSortingEnabled();
}

void DataGrid::setFilter(const QString& field, const QString& text) {
    Impl& d = *impl_;
    const int column = model_->columnOf(field);
    // An unknown field gives column -1, for which the header returns no editor. The text is
    // compared first so that a call with the text already in the editor does not set it again and
    // move the cursor.
    if (QLineEdit* editor = d.header->editor(column); editor && editor->text() != text)
        editor->setText(text);
    // The comparison uses the trimmed text, so with the filter "ab" in force a call with "ab "
    // changes nothing and emits no filterChanged.
    if (d.sortFilter->columnFilter(field) == text.trimmed())
        return;
    // The begin and end calls have to stay paired around the filter change, with no return between
    // them.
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
    // The editors are emptied even when no filter is in force, since they may hold text that has
    // not been applied. filterChanged is emitted only if there was a filter to remove.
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
    // The header's height hint depends on the filter row, and this makes the view lay out header
    // and rows again.
    impl_->view->updateGeometries();
}

bool DataGrid::isFilterRowVisible() const {
    return impl_->header->filterRowVisible();
}

void DataGrid::setGroupBy(const QString& field) {
    Impl& d = *impl_;
    // An empty field and an unknown one both end as column -1, which removes the grouping.
    // Otherwise the name is taken from the column itself, so it keeps the model's spelling and not
    // the caller's.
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
    // A summary replaces an earlier one of the same kind on the same field, ignoring case, while a
    // Count and a Sum on one field can stand together. The i-- makes the loop look again at the
    // slot the next entry moved into: removing entry 0 sets i to -1, and the loop's ++ brings it
    // back to 0.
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
    // From this call on the explicit choice wins. A negative footerExplicit means no choice was
    // made, and the footer then counts as visible while there is at least one summary.
    impl_->footerExplicit = visible ? 1 : 0;
    impl_->updateFooterVisibility();
}

bool DataGrid::isFooterVisible() const {
    return impl_->footerExplicit >= 0 ? impl_->footerExplicit == 1 : !impl_->summaries.isEmpty();
}

// Follows the header's visual order but takes the visible flag from the model. Sections beyond the
// model's columns are skipped.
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
    // Only the model is changed here; its columnVisibilityChanged signal then hides or shows the
    // column in view and footer.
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

// Switching on hides the outer bar and fits the columns. Switching off does not bring back earlier
// widths; it shows the bar again only if the columns overflow the view.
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
    // The rows are listed before anything is written, so a sort or filter on the ticked field
    // cannot change which rows are walked or in what order.
    const QList<int> rows = displayedRows();
    if (rows.isEmpty())
        return;
    QVariantList values;
    values.reserve(rows.size());
    for (int row : rows) {
        const QVariant current = model_->value(row, field);
        bool checked = action == TickAction::Check;
        // Invert treats null as unticked, so a null value becomes 1.
        if (action == TickAction::Invert)
            checked = current.isNull() || current.toDouble() == 0;
        // The written value keeps the integer type of the current one, and any other type gets a
        // double. Inverting a LongLong 0 writes a LongLong 1, and inverting a double 1.0 writes
        // 0.0.
        QVariant value(checked ? 1.0 : 0.0);
        if (current.typeId() == QMetaType::LongLong)
            value = QVariant(qlonglong(checked ? 1 : 0));
        else if (current.typeId() == QMetaType::Int)
            value = QVariant(checked ? 1 : 0);
        values.append(value);
    }
    // The two lists run in parallel: values[i] belongs to rows[i].
    model_->setValues(rows, field, values);
    setFocusedRow(rows.last());
}

// The fit waits for the next turn of the event loop, because this filter sees the resize before
// the viewport has handled it. With impl_ as context the call is dropped if impl_ is destroyed
// first. The event itself is passed on, not consumed.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == impl_->view->viewport() && event->type() == QEvent::Resize && impl_->autoWidth)
        QTimer::singleShot(0, impl_, [this] { impl_->fitToWidth(); });
    return QWidget::eventFilter(watched, event);
}
