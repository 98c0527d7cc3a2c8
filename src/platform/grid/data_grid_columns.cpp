// The grid's columns: their widths, the filter editors of the filter row, the tick columns that stay
// in place.
#include "platform/grid/data_grid_impl.h"

#include "platform/grid/grid_style.h"

#include <QLineEdit>

// Rebuilds all that depends on column numbers after the column list changes. Sorting, grouping and
// filter texts are held by field name and looked up again here, so they survive a list that
// numbers its columns differently.
void DataGrid::Impl::applyColumns() {
    const QList<GridColumn>& columns = model->columns();
    // Cleared before the sections get new widths; otherwise updateGrouping() would subtract the
    // old indentation from a width that no longer includes it.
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
            // The null entry keeps the editors in step with the column numbers.
            editors.append(nullptr);
        } else {
            auto* editor = new QLineEdit;
            editor->setObjectName(QStringLiteral("filtro_") + column.field);
            editor->setPlaceholderText(gridCaption("scxGridFilterRowInfoText", "Filtrar"));
            editor->setClearButtonEnabled(false);
            editor->setText(sortFilter->columnFilter(column.field));
            const QString field = column.field;
            // textEdited comes only from the user's typing, so text set by code starts no timer.
            connect(editor, &QLineEdit::textEdited, this, [this, field] { scheduleFilter(field); });
            // Enter applies the filter at once; the pending timer is stopped so that it is not
            // applied a second time.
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
    // Fitting needs rows to measure. While there are none the flag stays set, and a later
    // fitToContent() does the work.
    fitToContentPending = true;
    if (model->rowCount() > 0)
        fitToContent();
    if (autoWidth)
        fitToWidth();
    // Runs after the widths are settled, because it adds the indentation to the first visible
    // column's current width.
    updateGrouping();
    markFooterDirty();
    updateFooterVisibility();
}

// Each field has one timer, restarted by every keystroke, so the filter runs once typing has
// paused for filterDelayMs.
void DataGrid::Impl::scheduleFilter(const QString& field) {
    QTimer* timer = filterTimers.value(field);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(filterDelayMs);
        connect(timer, &QTimer::timeout, this, [this, field] {
            // Looked up when the timer fires, since a new column list may have renumbered the
            // field and replaced its editor in the meantime.
            const int column = model->columnOf(field);
            if (QLineEdit* editor = header->editor(column))
                q->setFilter(field, editor->text());
        });
        filterTimers.insert(field, timer);
    }
    timer->start();
}

void DataGrid::Impl::fitToContent() {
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
        // The cap comes before the indentation: a text 400 wide gives 320, plus the indentation in
        // the branch column. updateGrouping() later subtracts that same amount.
        header->resizeSection(c, std::min(width, 320) + (c == indentedColumn ? view->indentation() : 0));
    }
    if (autoWidth)
        fitToWidth();
}

// Shares the width left by the tick columns among the others in proportion. With 500 available, 20
// fixed and columns of 100 and 200, the scale is 1.6 and they become 160 and 320.
void DataGrid::Impl::fitToWidth() {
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
        // The last column takes what remains, which absorbs the pixels lost by truncation. The
        // minimum of 20 can still make the total wider than the viewport.
        if (i == flexibleColumns.size() - 1)
            width = std::max(20, available - used);
        used += width;
        header->resizeSection(c, width);
    }
}

void DataGrid::Impl::syncFooterSections() {
    for (int c = 0; c < header->count() && c < footer->count(); ++c)
        footer->resizeSection(c, header->sectionSize(c));
    // Positions are settled from the left. The section wanted next lies at or after this position,
    // so moving it does not disturb those already placed.
    for (int visual = 0; visual < header->count() && visual < footer->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const int from = footer->visualIndex(logical);
        if (from != visual)
            footer->moveSection(from, visual);
    }
    footer->setOffset(header->offset());
}

void DataGrid::Impl::sectionMoved() {
    if (fixingMoves)
        return;
    // moveSection() makes the header report another move; the flag ends that nested call at once.
    fixingMoves = true;
    for (auto it = fixedVisual.cbegin(); it != fixedVisual.cend(); ++it)
        if (header->visualIndex(it.key()) != it.value())
            header->moveSection(header->visualIndex(it.key()), it.value());
    fixingMoves = false;
    syncFooterSections();
}
