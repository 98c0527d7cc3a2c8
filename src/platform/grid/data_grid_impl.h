#pragma once

#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_filter_header.h"
#include "platform/grid/grid_footer_model.h"
#include "platform/grid/grid_group_model.h"
#include "platform/grid/grid_sort_filter_model.h"
#include "platform/grid/grid_tree_view.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

// What the grid keeps behind its interface, shared by the files of its concerns.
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

    void applyColumns();
    void scheduleFilter(const QString& field);

    // Widths from the caption and the first rows, for columns the window gave no width.
    void fitToContent();
    void fitToWidth();
    void syncFooterSections();

    // A tick column cannot be moved: whatever the user drags, the ticks go back to their place.
    void sectionMoved();

    // ---- rows ----

    int modelRowOf(const QModelIndex& viewIndex) const;
    QModelIndex viewIndexOf(int row, int column) const;
    int firstVisibleColumn(bool skipTicks = false) const;
    QList<int> displayedRows() const;

    // ---- groups ----

    void updateGrouping();
    void updateSpans();
    void updateGroupPanel();

    // ---- footer ----

    void markFooterDirty();
    QString summaryText(const SummaryItem& item, int column) const;
    void computeFooter();
    QString footerTextAt(int column);
    void updateFooterVisibility();

    // ---- header menu ----

    void headerMenu(const QPoint& pos);
};
