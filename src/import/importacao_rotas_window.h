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

    // `limiteMensagem` > 0 cuts each reason to that many characters.
    void mostraInconsistencias(const QList<Inconsistencia>& lista, int limiteMensagem = 0);

    void btnExportarExcelClick(QObject* sender);

    DataGrid* cxGridInconsistencias = nullptr;
    QToolButton* btnExportarExcel = nullptr;
};
