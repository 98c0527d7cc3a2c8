#pragma once

#include "host/single_form5_window.h"
#include "import/simulacao_importacao.h"

class DataGrid;
class QLabel;
class QPlainTextEdit;

// What "Simular" found: the loads the import would create, their orders in sequence, the refused
// orders with their reasons and the import's messages, under a line saying nothing was written.
class TF_SimulacaoRetorno : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_SimulacaoRetorno(const ResultadoSimulacao& resultado, QWidget* parent = nullptr);

    QLabel* lblResumo = nullptr;
    DataGrid* cxGridRomaneios = nullptr;
    DataGrid* cxGridPedidos = nullptr;
    DataGrid* cxGridRecusados = nullptr;
    QPlainTextEdit* memMensagens = nullptr;
};
