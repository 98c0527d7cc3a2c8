// The footer's summaries, counted over the rows that pass the filters.
#include "platform/grid/data_grid_impl.h"

#include "platform/grid/grid_style.h"

// Several calls before the event loop runs again lead to a single changed() notice. The texts
// themselves are recomputed only when footerTextAt() next asks for one.
void DataGrid::Impl::markFooterDirty() {
    footerDirty = true;
    if (footerNoticePending || summaries.isEmpty())
        return;
    footerNoticePending = true;
    QTimer::singleShot(0, this, [this] {
        footerNoticePending = false;
        footerModel->changed();
    });
}

// Counts the rows or adds up the column's numeric cells. The column is numbered as in the model,
// so each filtered row is mapped back to its model row before the cell is read.
QString DataGrid::Impl::summaryText(const SummaryItem& item, int column) const {
    const GridColumn& gridColumn = model->columns()[column];
    double value = 0;
    if (item.kind == Summary::Count) {
        value = sortFilter->rowCount();
    } else {
        for (int r = 0; r < sortFilter->rowCount(); ++r) {
            const QVariant& cell =
                model->cellValue(sortFilter->mapToSource(sortFilter->index(r, 0)).row(), column);
            if (isNumericValue(cell))
                value += cell.toDouble();
        }
    }
    QString shown;
    // A count is a number of rows, so the column's own mask does not apply to it.
    if (item.kind == Summary::Count)
        shown = formatWithMask(value, QStringLiteral("##,##0"));
    else if (gridColumn.displayFormat.isEmpty() || gridColumn.checkBox)
        shown = formatWithMask(value, QStringLiteral("##,##0.##"));
    else
        shown = formatWithMask(value, gridColumn.displayFormat);
    if (item.format.isEmpty())
        return shown;
    // The format "Total: %1" with a shown value of 12 gives "Total: 12".
    if (item.format.contains(QLatin1String("%1")))
        return QString(item.format).replace(QLatin1String("%1"), shown);
    return formatWithMask(value, item.format); // an old-style mask such as "Total:,0"
}

void DataGrid::Impl::computeFooter() {
    if (!footerDirty)
        return;
    footerDirty = false;
    footerTexts.clear();
    for (const SummaryItem& item : std::as_const(summaries)) {
        const int column = model->columnOf(item.field);
        if (column < 0)
            continue;
        QString text = summaryText(item, column);
        // Several summaries on one column share its cell, joined by a space in the order of the
        // list: "3" and "150" give "3 150".
        if (footerTexts.contains(column))
            text = footerTexts.value(column) + u' ' + text;
        footerTexts.insert(column, text);
    }
}

QString DataGrid::Impl::footerTextAt(int column) {
    computeFooter();
    return footerTexts.value(column);
}

void DataGrid::Impl::updateFooterVisibility() {
    // A footerExplicit of 0 or 1 overrides the summaries: 1 shows the footer even when there are
    // none, 0 hides it even when there are some.
    const bool visible = footerExplicit >= 0 ? footerExplicit == 1 : !summaries.isEmpty();
    footer->setVisible(visible);
}
