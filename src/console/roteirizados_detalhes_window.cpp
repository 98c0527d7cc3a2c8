/*
 * Shows the loads of one routing return in an upper grid and, below it, the focused load's orders,
 * its map and the stops left off the map. FormShow reads orders, loads and map scenes; moving
 * between loads then filters those copies by load number without a new query. A change in the
 * cross-docking column, by hand or through the selection buttons, reaches the database through
 * aplicaMarca, and the orders are read again afterwards. Changes the window itself makes to that
 * column are bracketed by escrevendo_, so the dataChanged handler does not take them for clicks.
 * setRetorno and setParametros belong before the window is shown.
 */
#include "console/roteirizados_detalhes_window.h"

#include "console/roteirizados_detalhes.h"
#include "host/event_guard.h"
#include "mapa/mapa_romaneio_widget.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/silent_abort.h"
#include "platform/user_interaction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This name is looked up both in the loads grid and in pedidos_, which is how orders are matched
// to their load, so both queries have to return it.
const QString romaneioField = QStringLiteral("SEQUENCIAL_ROMANEIO");
const QString crossDockingField = QStringLiteral("CROSS_DOCKING");
const QString iniciadoField = QStringLiteral("CARREGAMENTO_INICIADO");
const QString pedidoField = QStringLiteral("SEQUENCIAL_PEDIDO");

// Returns a closure without arguments that holds its own copy of f, so it stays valid after the
// connect call ends. It still fits clicked(bool), because Qt lets a functor take fewer arguments
// than the signal sends.
template <typename F> auto guarded(F f) {
    return [f] { runGuarded(f); };
}

} // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(db::Database& database, QWidget* parent)
    : TF_Single_Form5(parent), database_(database) {
    setObjectName(QStringLiteral("F_RoteirizadosDetalhes"));
    setWindowTitle(QStringLiteral("Pedidos Detalhes"));
    // Qt::Window keeps this a separate top-level window even when a parent is given; without it
    // the form would be embedded in the parent.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    montaTela();
}

void TF_RoteirizadosDetalhes::montaTela() {
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);

    auto* topo = new QFrame(clientArea());
    topo->setObjectName(QStringLiteral("pnlTop"));
    auto* topoLayout = new QHBoxLayout(topo);
    topoLayout->addWidget(new QLabel(QStringLiteral("Retorno: "), topo));
    lblRetorno = new QLabel(topo);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    lblRetorno->setStyleSheet(QStringLiteral("font-weight: bold;"));
    topoLayout->addWidget(lblRetorno);
    topoLayout->addStretch();
    // Names are plain ASCII, so Latin-1 is enough for them; captions and hints hold accented
    // letters such as those in "Roteirização" and have to be decoded as UTF-8.
    const auto acao = [topo, topoLayout](const char* nome, const char* legenda, const char* dica) {
        auto* b = new QToolButton(topo);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromUtf8(legenda));
        b->setToolTip(QString::fromUtf8(dica));
        b->setMinimumWidth(110);
        topoLayout->addWidget(b);
        return b;
    };
    b_Monitoramento = acao("b_Monitoramento", "Monitoramento", "Monitoramento de Viagem do Romaneio");
    b_CancelarRotas = acao("b_CancelarRotas", "Cancelar Rotas", "Cancelar a Roteirização na Ravex");
    connect(b_Monitoramento, &QToolButton::clicked, this, guarded([this] { b_MonitoramentoClick(); }));
    connect(b_CancelarRotas, &QToolButton::clicked, this, guarded([this] { b_CancelarRotasClick(); }));
    layout->addWidget(topo);

    // Loads above; below, the orders of the focused load beside its map.
    auto* splitter = new QSplitter(Qt::Vertical, clientArea());
    splitter->setObjectName(QStringLiteral("cxGridPedidos"));
    cxGridPedidos = splitter;
    cxGridPedidosDBTableView = new DataGrid(splitter);
    cxGridPedidosDBTableView->setObjectName(QStringLiteral("cxGridPedidosDBTableView"));
    // Provisional columns: the layout and cross-docking parameters arrive later, and FormShow sets
    // the columns again from them.
    cxGridPedidosDBTableView->setColumns(detalhes::colunasRomaneios(false, false));
    auto* baixo = new QSplitter(Qt::Horizontal, splitter);
    baixo->setObjectName(QStringLiteral("splPedidosMapa"));
    cxGridPedidosDBTableView2 = new DataGrid(baixo);
    cxGridPedidosDBTableView2->setObjectName(QStringLiteral("cxGridPedidosDBTableView2"));
    cxGridPedidosDBTableView2->setColumns(detalhes::colunasPedidos(false));
    // Keeps the orders in the sequence the query gave them, which is the loading order the user
    // needs to read here.
    cxGridPedidosDBTableView2->setSortingAllowed(false);
    mapaRomaneio = new MapaRomaneioWidget(baixo);
    mapaRomaneio->setObjectName(QStringLiteral("mapaRomaneio"));
    lstParadasForaDoMapa = new QListWidget(baixo);
    lstParadasForaDoMapa->setObjectName(QStringLiteral("lstParadasForaDoMapa"));
    lstParadasForaDoMapa->setToolTip(QStringLiteral("Paradas sem coordenadas válidas (fora do mapa)"));
    // A widget created with the splitter as parent is already inside it, and addWidget moves it to
    // the end. These calls therefore fix the left-to-right order that indices 0, 1 and 2 of the
    // stretch factors refer to.
    baixo->addWidget(cxGridPedidosDBTableView2);
    baixo->addWidget(mapaRomaneio);
    baixo->addWidget(lstParadasForaDoMapa);
    baixo->setStretchFactor(0, 2);
    baixo->setStretchFactor(1, 3);
    baixo->setStretchFactor(2, 1);
    splitter->addWidget(cxGridPedidosDBTableView);
    splitter->addWidget(baixo);
    layout->addWidget(splitter, 1);

    pnlBotoesSelecao = new QFrame(clientArea());
    pnlBotoesSelecao->setObjectName(QStringLiteral("pnlBotoesSelecao"));
    auto* botoes = new QHBoxLayout(pnlBotoesSelecao);
    const auto botao = [this, botoes](const char* nome, const char* legenda) {
        auto* b = new QToolButton(pnlBotoesSelecao);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromUtf8(legenda));
        b->setToolTip(QString::fromUtf8(legenda));
        b->setMinimumWidth(110);
        botoes->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
    botoes->addStretch();
    layout->addWidget(pnlBotoesSelecao);

    connect(b_SelecionarTodos, &QToolButton::clicked, this, guarded([this] { b_SelecionarTodosClick(); }));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, guarded([this] { b_DesmarcarTodosClick(); }));
    connect(b_InverterSelecao, &QToolButton::clicked, this, guarded([this] { b_InverterSelecaoClick(); }));
    // Calls runGuarded directly because guarded drops the signal's arguments and the row is needed
    // here.
    connect(cxGridPedidosDBTableView, &DataGrid::focusedRowChanged, this,
            [this](int row) { runGuarded([this, row] { mostraPedidosDoRomaneio(row); }); });
    // Selection follows both ways between the orders and their stops.
    connect(cxGridPedidosDBTableView2, &DataGrid::focusedRowChanged, this, [this](int row) {
        GridModel* model = cxGridPedidosDBTableView2->model();
        // An order number of 0 stands for no highlighted order; it is sent when the row lies
        // outside the grid, for example -1 or any row of an empty grid.
        mapaRomaneio->setPedidoDestacado(
            row >= 0 && row < model->rowCount() ? model->value(row, pedidoField).toDouble() : 0);
    });
    // The map is not highlighted here: focaPedido moves the focus in the orders grid, and the
    // handler above passes the focused order on to the map.
    connect(mapaRomaneio, &MapaRomaneioWidget::paradaClicada, this,
            [this](double pedido) { focaPedido(pedido); });
    connect(lstParadasForaDoMapa, &QListWidget::currentRowChanged, this, [this](int linha) {
        // Clearing the list reports row -1, for which item returns null, so refilling the list for
        // another load does not move the focus in the orders grid.
        if (QListWidgetItem* item = lstParadasForaDoMapa->item(linha))
            focaPedido(item->data(Qt::UserRole).toDouble());
    });
    // One signal can cover a block of cells, so the column is tested against the whole range: with
    // the mark in column 3, a change of columns 2 to 4 counts and one of columns 4 to 6 does not.
    connect(cxGridPedidosDBTableView->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                GridModel* model = cxGridPedidosDBTableView->model();
                const int coluna = model->columnOf(crossDockingField);
                if (escrevendo_ || coluna < topLeft.column() || coluna > bottomRight.column())
                    return;
                // Guarded row by row instead of once around the loop, so an exception caught for
                // one load leaves the remaining rows to be handled.
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    runGuarded([this, row] {
                        cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged(row);
                    });
            });
}

// Only stores the number. The grids keep showing the former return until FormShow runs, while
// reabrePedidos and the two action buttons use the new number at once, so the window has to be
// shown again after this call.
void TF_RoteirizadosDetalhes::setRetorno(double idRetorno) {
    idRetorno_ = idRetorno;
}

void TF_RoteirizadosDetalhes::setParametros(int layoutExportacaoDados, int roteirizacaoCrossDocking) {
    layout_ = layoutExportacaoDados;
    crossDocking_ = roteirizacaoCrossDocking;
}

void TF_RoteirizadosDetalhes::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    // Coming back from the taskbar is no new opening: the user keeps the load they were on.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TF_RoteirizadosDetalhes::FormShow() {
    lblRetorno->setText(QString::number(qlonglong(idRetorno_)));
    // Only layout 4 brings the Ravex columns and the cancel button, and only a cross-docking
    // parameter of exactly 1 brings the mark column and the selection buttons.
    const bool ravex = layout_ == 4;
    const bool cross = crossDocking_ == 1;

    // The orders are read before the loads grid is filled, because a focus change in that grid
    // runs mostraPedidosDoRomaneio, which filters pedidos_.
    pedidos_ = detalhes::abrePedidos(database_, idRetorno_);
    const db::Result romaneios = detalhes::abreRomaneios(database_, idRetorno_);
    cenas_ = carregaCenasRetorno(database_, idRetorno_);
    // Drops the scene of the previous opening. Otherwise mostraMapaDoRomaneio, which keeps the
    // view when the load number is the same, would go on showing the old scene after the window is
    // reopened on the same load.
    mapaRomaneio->setCena(std::nullopt);
    mapaRomaneio->setBase(&BaseMapa::padrao());
    GridModel* model = cxGridPedidosDBTableView->model();
    // Has to stay set until the marks are filled in below: without it each mark loaded from the
    // database would be handled as a click and switch its load.
    escrevendo_ = true;
    cxGridPedidosDBTableView->setColumns(detalhes::colunasRomaneios(ravex, cross));
    cxGridPedidosDBTableView->setRows(romaneios);
    // The grid starts tick columns unticked; here the mark is the load's own.
    QList<int> linhas;
    QVariantList valores;
    // Relies on row n of the result being row n of the model, whatever order the grid displays.
    for (int row = 0; row < romaneios.rowCount(); ++row) {
        linhas << row;
        valores << romaneios.value(row, crossDockingField);
    }
    model->setValues(linhas, crossDockingField, valores);
    escrevendo_ = false;
    cxGridPedidosDBTableView2->setColumns(detalhes::colunasPedidos(ravex));
    pnlBotoesSelecao->setVisible(cross);
    b_CancelarRotas->setVisible(ravex);

    // Focuses the first load as displayed, which need not be model row 0; the second 0 is the
    // fallback when no row is displayed.
    if (romaneios.rowCount() > 0)
        cxGridPedidosDBTableView->setFocusedRow(cxGridPedidosDBTableView->displayedRows().value(0, 0));
    // Called explicitly because focusing a row that already has the focus, or opening a return
    // without loads, may bring no focus signal, and the lower half would keep its former content.
    mostraPedidosDoRomaneio(cxGridPedidosDBTableView->focusedRow());
}

// Filters the orders already in memory by the load number of the given row. A row outside the grid
// leaves the number at 0 and the list empty, which empties the orders grid and looks for a scene
// of load 0.
void TF_RoteirizadosDetalhes::mostraPedidosDoRomaneio(int row) {
    GridModel* model = cxGridPedidosDBTableView->model();
    QList<QVariantList> linhas;
    double romaneio = 0;
    if (row >= 0 && row < model->rowCount()) {
        romaneio = model->value(row, romaneioField).toDouble();
        const int coluna = pedidos_.columnIndex(romaneioField);
        for (const QVariantList& pedido : pedidos_.rows())
            if (pedido.value(coluna).toDouble() == romaneio)
                linhas << pedido;
    }
    // Built with the full column list of pedidos_, so fields can still be found by name when no
    // order matches.
    cxGridPedidosDBTableView2->setRows(db::Result(pedidos_.columns(), linhas));
    mostraMapaDoRomaneio(romaneio);
}

// Looks the load up among the scenes FormShow read. A load without one gives an empty optional,
// which is passed to setCena so that the map does not keep the previous load.
void TF_RoteirizadosDetalhes::mostraMapaDoRomaneio(double romaneio) {
    std::optional<CenaRomaneio> cena;
    for (const CenaRomaneio& c : cenas_)
        if (c.romaneio == romaneio)
            cena = c;
    // The same load again (its orders read again after a cross-docking switch) keeps the view.
    if (!(cena && mapaRomaneio->cena() && mapaRomaneio->cena()->romaneio == romaneio))
        mapaRomaneio->setCena(cena);
    lstParadasForaDoMapa->clear();
    if (cena)
        for (const ParadaMapa* p : cena->paradasForaDoMapa()) {
            // The name and the reason go in through a single arg call, so a "%4" inside a
            // customer's name is not taken for a placeholder. The cast keeps long order numbers
            // from appearing in exponent form.
            auto* item = new QListWidgetItem(QStringLiteral("%1. Pedido %2 - %3: %4")
                                                 .arg(p->sequencia)
                                                 .arg(qlonglong(p->pedido))
                                                 .arg(p->nome, p->motivo),
                                             lstParadasForaDoMapa);
            // The order number travels with the item; the currentRowChanged handler reads it back
            // to focus the order.
            item->setData(Qt::UserRole, p->pedido);
        }
    // Taken from the grid's present focus, because the scene may just have been replaced after the
    // orders grid announced its row.
    const int focado = cxGridPedidosDBTableView2->focusedRow();
    GridModel* pedidos = cxGridPedidosDBTableView2->model();
    mapaRomaneio->setPedidoDestacado(
        focado >= 0 && focado < pedidos->rowCount() ? pedidos->value(focado, pedidoField).toDouble() : 0);
}

// Searches only the orders of the focused load. When the number is not among them the focus stays
// where it is.
void TF_RoteirizadosDetalhes::focaPedido(double pedido) {
    GridModel* model = cxGridPedidosDBTableView2->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->value(row, pedidoField).toDouble() == pedido) {
            cxGridPedidosDBTableView2->setFocusedRow(row);
            return;
        }
}

// Reads the orders of the whole return again, not just those of the switched load. The loads grid
// is not read again, so its started counts date from FormShow except where aplicaMarca updates
// them.
void TF_RoteirizadosDetalhes::reabrePedidos() {
    pedidos_ = detalhes::abrePedidos(database_, idRetorno_);
    mostraPedidosDoRomaneio(cxGridPedidosDBTableView->focusedRow());
}

// The model signals the change while setValue is still running, so the flag covers it. The flag
// does not nest: it is false on return, so a call made inside another bracketed block would end
// that block's protection.
void TF_RoteirizadosDetalhes::escreveMarca(int row, int valor) {
    escrevendo_ = true;
    cxGridPedidosDBTableView->model()->setValue(row, crossDockingField, valor);
    escrevendo_ = false;
}

// The orders are read again after a refusal too, so the lower grid shows what the database holds
// now.
detalhes::ResultadoCrossDocking TF_RoteirizadosDetalhes::marcaCrossDocking(double sequencialRomaneio) {
    const auto resultado = detalhes::marcaCrossDocking(database_, sequencialRomaneio);
    reabrePedidos();
    return resultado;
}

detalhes::ResultadoCrossDocking TF_RoteirizadosDetalhes::desmarcaCrossDocking(double sequencialRomaneio) {
    const auto resultado = detalhes::desmarcaCrossDocking(database_, sequencialRomaneio);
    reabrePedidos();
    return resultado;
}

// Switches the load to the mark the grid shows; when the server wrote nothing (the load's loading has
// started since the window read it, or it has no sequence) the mark is put back and the reason
// returned.
detalhes::ResultadoCrossDocking TF_RoteirizadosDetalhes::aplicaMarca(int row, int valor) {
    // Expects the grid to show valor already, since a refusal is undone by writing the opposite
    // mark.
    GridModel* model = cxGridPedidosDBTableView->model();
    const double romaneio = model->value(row, romaneioField).toDouble();
    const auto resultado = valor == 1 ? marcaCrossDocking(romaneio) : desmarcaCrossDocking(romaneio);
    if (resultado == detalhes::ResultadoCrossDocking::Alterado)
        return resultado;
    escreveMarca(row, valor == 1 ? 0 : 1);
    // Records the start in the grid as well: the next click on this load is then refused without a
    // call to the server, and marcaTodos skips it.
    if (resultado == detalhes::ResultadoCrossDocking::CarregamentoIniciado) {
        escrevendo_ = true;
        model->setValue(row, iniciadoField, qlonglong(1));
        escrevendo_ = false;
    }
    return resultado;
}

void TF_RoteirizadosDetalhes::avisaRecusa(int row, detalhes::ResultadoCrossDocking resultado) {
    if (resultado == detalhes::ResultadoCrossDocking::SemSequencia)
        mostraAviso(detalhes::mensagemSemSequencia(
            cxGridPedidosDBTableView->model()->value(row, romaneioField).toDouble()));
    else if (resultado == detalhes::ResultadoCrossDocking::CarregamentoIniciado)
        mostraAviso(detalhes::mensagemCarregamentoIniciado);
}

void TF_RoteirizadosDetalhes::cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged(int row) {
    GridModel* model = cxGridPedidosDBTableView->model();
    const int valor = model->value(row, crossDockingField).toInt() != 0 ? 1 : 0;
    // Starts as a refusal, so the branch for a started load only has to restore the mark. For
    // example, a load with 2 picked lots ticked from 0 to 1 goes back to 0 and the user gets the
    // notice.
    auto resultado = detalhes::ResultadoCrossDocking::CarregamentoIniciado;
    if (model->value(row, iniciadoField).toLongLong() <= 0)
        resultado = aplicaMarca(row, valor);
    else
        // The mark goes back to what the load has; nothing was written.
        escreveMarca(row, valor == 1 ? 0 : 1);
    if (resultado != detalhes::ResultadoCrossDocking::Alterado) {
        avisaRecusa(row, resultado);
        Abort();
    }
}

// Each load is switched and committed separately, so an error halfway leaves the earlier loads
// switched and the later ones untouched.
void TF_RoteirizadosDetalhes::marcaTodos(Marca marca) {
    GridModel* model = cxGridPedidosDBTableView->model();
    // Opens collapsed groups first, so that their loads are among the displayed rows the loop goes
    // through.
    cxGridPedidosDBTableView->expandAll();
    for (const int row : cxGridPedidosDBTableView->displayedRows()) {
        if (model->value(row, iniciadoField).toLongLong() != 0)
            continue;
        // Brings the load's orders into the lower grid, where aplicaMarca refreshes them after the
        // switch.
        cxGridPedidosDBTableView->setFocusedRow(row);
        int valor = marca == Marca::Selecionar ? 1 : 0;
        if (marca == Marca::Inverter)
            valor = model->value(row, crossDockingField).toInt() != 0 ? 0 : 1;
        // The new mark has to be in the grid before aplicaMarca runs, and it is written under the
        // flag; a plain setValue would start the click handler and switch the load twice.
        escreveMarca(row, valor);
        // A load being loaded is skipped silently, as above; one without a sequence is told.
        const auto resultado = aplicaMarca(row, valor);
        if (resultado == detalhes::ResultadoCrossDocking::SemSequencia)
            avisaRecusa(row, resultado);
    }
}

void TF_RoteirizadosDetalhes::b_SelecionarTodosClick() {
    marcaTodos(Marca::Selecionar);
}

void TF_RoteirizadosDetalhes::b_DesmarcarTodosClick() {
    marcaTodos(Marca::Desmarcar);
}

void TF_RoteirizadosDetalhes::b_InverterSelecaoClick() {
    marcaTodos(Marca::Inverter);
}

// Queries the company on each call, so it follows the current idRetorno_, and gives 0 when the
// return is not found.
double TF_RoteirizadosDetalhes::empresaDoRetorno() const {
    const db::Result retorno =
        database_.query(QStringLiteral("SELECT codigo_empresa FROM norax_ven.retorno_roteirizador "
                                       "WHERE id_retorno_roteirizador = :id_retorno_roteirizador"),
                        {{QStringLiteral("id_retorno_roteirizador"), idRetorno_}});
    return retorno.isEmpty() ? 0 : retorno.value(0, 0).toDouble();
}

void TF_RoteirizadosDetalhes::b_MonitoramentoClick() {
    const int row = cxGridPedidosDBTableView->focusedRow();
    if (row < 0) {
        mostraInformacao(QStringLiteral("Selecione o romaneio que deseja monitorar."));
        return;
    }
    const double romaneio = cxGridPedidosDBTableView->model()->value(row, romaneioField).toDouble();
    abreMonitoramentoRomaneio(database_, empresaDoRetorno(), romaneio, this);
}

// Acts on the whole return, whichever load is focused.
void TF_RoteirizadosDetalhes::b_CancelarRotasClick() {
    cancelaRotasRavex(database_, empresaDoRetorno(), idRetorno_, this);
}
