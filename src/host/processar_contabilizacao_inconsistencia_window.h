#pragma once

#include "platform/query_result.h"

#include <QWidget>

class QTableView;
class QStandardItemModel;
namespace db {
class Database;
}

// The accounting inconsistencies of a failed online accounting, with their report.
class TF_ProcessarContabilizacaoInconsistencia : public QWidget {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(db::Database& database, QWidget* parent = nullptr);

    // (Re)opens Q_Inconsistencia.
    void abreInconsistencias();
    bool temInconsistencias() const { return !Q_Inconsistencia.isEmpty(); }

    db::Result Q_Inconsistencia;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

private:
    db::Database& database_;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
};
