#pragma once

#include "platform/grid/grid_model.h"

#include <QAbstractTableModel>
#include <functional>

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
