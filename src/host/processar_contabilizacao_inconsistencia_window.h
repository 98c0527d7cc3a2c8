#pragma once

#include "host/single_form5_window.h"
#include "platform/query_result.h"

class DataGrid;
class QPrinter;
class QToolButton;
namespace db {
class Database;
}

// The accounting inconsistencies of a failed online accounting, with their report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(db::Database& database, QWidget* parent = nullptr);

    // (Re)opens Q_Inconsistencia.
    void abreInconsistencias();
    bool temInconsistencias() const { return !Q_Inconsistencia.isEmpty(); }

    // "&Imprime": the report in a print preview.
    void B_ImprimeClick();
    // The report onto a printer (A4); returns the pages printed.
    int imprimeRelatorio(QPrinter& printer) const;

    db::Result Q_Inconsistencia;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    DataGrid* cxGridInconsistencia = nullptr;
    QToolButton* B_Imprime = nullptr;

private:
    db::Database& database_;
};
