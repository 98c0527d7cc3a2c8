#pragma once

#include "export/consulta_cliente_sefaz.h"
#include "host/single_form5_window.h"

#include <QPointer>
#include <memory>

class DataGrid;
class GridModel;
class QLabel;
class QProgressBar;
class TF_SEFAZ;

// Shows the tax-registration check of the ticked pending orders as it runs, one row per order
// checked: enabled and exempt in green, blocked and failed checks in red. The user closes it when
// the check is done.
class TF_ConsultaClienteSefazMultiSelecao : public TF_Single_Form5 {
    Q_OBJECT
public:
    // `pedidos`: the console's pending list, whose blocked rows lose their tick.
    TF_ConsultaClienteSefazMultiSelecao(db::Database& database, GridModel& pedidos,
                                        QWidget* parent = nullptr);
    ~TF_ConsultaClienteSefazMultiSelecao() override;

    // Shows the window, which runs the check, when some ticked order needs it.
    void gerenciaConsultaClienteSefaz();
    bool existePedidoComConsulta() const;
    void consultarDadosSefaz();
    void limpaConsulta();

    ConsultaClienteSefaz& consulta() { return *consulta_; }
    bool consultando() const { return consultando_; }
    bool concluida() const { return concluida_; }

    DataGrid* cxGridConsulta = nullptr;
    QProgressBar* pbConsulta = nullptr;
    QLabel* lblConsultandoPedido = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    GridModel& pedidos_;
    QPointer<TF_SEFAZ> sefaz_;
    std::unique_ptr<ConsultaClienteSefaz> consulta_;
    bool consultando_ = false;
    bool concluida_ = false;
};

// The check window while it exists.
extern QPointer<TF_ConsultaClienteSefazMultiSelecao> F_ConsultaClienteSefazMultiSelecao;

// What "&Gerar" runs on the pending list before the export: the check window for the action,
// released when the check is done.
void consultaClienteSefazAntesDaExportacao(db::Database& database, GridModel& pendentes, QWidget* console);
