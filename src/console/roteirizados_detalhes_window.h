#pragma once

#include "console/roteirizados_detalhes.h"
#include "host/single_form5_window.h"
#include "mapa/cena_mapa.h"
#include "platform/query_result.h"

class DataGrid;
class MapaRomaneioWidget;
class QFrame;
class QLabel;
class QListWidget;
class QToolButton;
namespace db {
class Database;
}

// "Pedidos Detalhes": the loads of one routing return over their orders, and the cross-docking
// switch of each load where the company works with cross-docking. Created once with the console
// and shown for the return current in its list; every change goes straight to the database.
class TF_RoteirizadosDetalhes : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_RoteirizadosDetalhes(db::Database& database, QWidget* parent = nullptr);

    // What the console hands over before showing the window: its current return (dsrRetorno) and
    // the two parameters the window follows.
    void setRetorno(double idRetorno);
    void setParametros(int layoutExportacaoDados, int roteirizacaoCrossDocking);
    double idRetorno() const { return idRetorno_; }

    void FormShow();
    void cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged(int row);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // The monitoring window on the focused load, its trip actions offered.
    void b_MonitoramentoClick();
    // Ravex 2.0: the return's routing cancelled at Ravex.
    void b_CancelarRotasClick();
    // Switch one load and read its orders again; anything but Alterado wrote nothing.
    detalhes::ResultadoCrossDocking marcaCrossDocking(double sequencialRomaneio);
    detalhes::ResultadoCrossDocking desmarcaCrossDocking(double sequencialRomaneio);

    // Every order of the return, as last read (the lower grid shows those of the focused load).
    const db::Result& qryPedidos() const { return pedidos_; }

    QLabel* lblRetorno = nullptr;
    QWidget* cxGridPedidos = nullptr;
    DataGrid* cxGridPedidosDBTableView = nullptr;
    DataGrid* cxGridPedidosDBTableView2 = nullptr;
    QFrame* pnlBotoesSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QToolButton* b_Monitoramento = nullptr;
    QToolButton* b_CancelarRotas = nullptr;
    // The focused load's map, beside its orders, and its stops that are not on the map.
    MapaRomaneioWidget* mapaRomaneio = nullptr;
    QListWidget* lstParadasForaDoMapa = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Marca { Selecionar, Desmarcar, Inverter };

    void montaTela();
    void reabrePedidos();
    void mostraPedidosDoRomaneio(int row);
    // Writes a load's mark into the grid without it counting as the user's click.
    void escreveMarca(int row, int valor);
    detalhes::ResultadoCrossDocking aplicaMarca(int row, int valor);
    void avisaRecusa(int row, detalhes::ResultadoCrossDocking resultado);
    void marcaTodos(Marca marca);
    double empresaDoRetorno() const;
    void mostraMapaDoRomaneio(double romaneio);
    // The order's row in the orders grid focused (a stop clicked on the map).
    void focaPedido(double pedido);

    db::Database& database_;
    double idRetorno_ = 0;
    int layout_ = 0;
    int crossDocking_ = 0;
    db::Result pedidos_;
    std::vector<CenaRomaneio> cenas_;
    bool escrevendo_ = false;
};
