#pragma once

#include "host/single_form5_window.h"
#include "import/validacao_pedidos.h"

#include <QList>

class DataGrid;
class QToolButton;

// What the three route importer windows share: the list of the orders an import refused, with
// their reasons, and its export to a spreadsheet.
class TF_ImportacaoRotas : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImportacaoRotas(QWidget* parent = nullptr);

    // Each reason cut to the window's limit, when it has one.
    void mostraInconsistencias(const QList<Inconsistencia>& lista);

    void btnExportarExcelClick(QObject* sender);

    DataGrid* cxGridInconsistencias = nullptr;
    QToolButton* btnExportarExcel = nullptr;

protected:
    // The file importers show at most this many characters of a reason; 0: the whole reason.
    void setLimiteMensagem(int caracteres) { limiteMensagem_ = caracteres; }

private:
    int limiteMensagem_ = 0;
};
