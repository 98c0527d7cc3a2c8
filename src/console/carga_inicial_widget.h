#pragma once

#include "export/remessa_consultas.h"

#include <QObject>
#include <optional>

class DataGrid;
class QDateEdit;
class QToolButton;
class QWidget;
class TF_IntegracaoPedidosRoteirizacao;

// The console's "Carga Inicial" pages: the product groups, vehicles and clients grids with their
// tick columns and "Gerar Carga" buttons. Lives in the console's pages tbProdutos, tbVeiculos and
// tbCargaClientes and reads the console's company, parameters and progress panel.
class CargaInicialWidget : public QObject {
    Q_OBJECT
public:
    explicit CargaInicialWidget(TF_IntegracaoPedidosRoteirizacao& console);

    // What FormShow changes for the company's layout: the vehicle button and the "ID Ravex" column.
    void aplicaLayout(int layoutExportacaoDados);
    // The client period the console proposes: the year up to today.
    void definePeriodoClientes(const QDate& inicial, const QDate& final);

    void pgCargaInicialChange();
    // The client search: the grid shows the clients of the typed period.
    void abreCargaClientes();
    // The client list of another company or period: emptied, so the next load searches again.
    void limpaCargaClientes();
    // mode: 0 unmark, 1 mark, 2 invert; over the rows the grid displays.
    void marcaRegistros(DataGrid* grid, int modo);
    void btnCargaProdutosClick();
    void btnCargaVeiculosClick();
    void SpeedButton2Click();

    DataGrid* cxGridDBTableView2 = nullptr; // product groups
    DataGrid* cxGridDBTableView1 = nullptr; // vehicles
    DataGrid* cxGridDBTableView3 = nullptr; // clients
    QToolButton* btnCargaProdutos = nullptr;
    QToolButton* btnCargaVeiculos = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QDateEdit* cxDtInicialCargaDados = nullptr;
    QDateEdit* cxDtFinalCargaDados = nullptr;

private:
    void montaProdutos(QWidget* page);
    void montaVeiculos(QWidget* page);
    void montaClientes(QWidget* page);
    void botoesSelecao(QWidget* page, class QHBoxLayout* layout, DataGrid* grid, const char* sufixo);
    bool confirmaCarga(const QString& pergunta);
    void fechaProgresso();

    TF_IntegracaoPedidosRoteirizacao& console_;
    bool produtosAbertos_ = false;
    bool veiculosAbertos_ = false;
    // The client query as the grid was last opened with; the load writes those clients.
    std::optional<ConsultaRemessa> consultaClientes_;
};
