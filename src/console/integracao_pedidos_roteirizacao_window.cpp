/*
 * Runs the console window where orders are searched, sent to the routing program and brought back
 * as routes. The chosen company decides the rest: its parameters give a layout code, which shows
 * or hides tabs and buttons and selects the path of the export and return handlers. The
 * constructor only builds widgets; the data is first read by FormShow when the window appears.
 * Searches fill the grids through the consultas functions, and a change of company or period
 * empties them, so old rows do not stand under new criteria. Long operations report through one
 * shared ConsoleProgress.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"

#include "console/arquivo_retorno.h"
#include "console/carga_inicial_widget.h"
#include "console/desfazer_roteirizacao.h"
#include "console/pedidos_grid_columns.h"
#include "console/pedidos_queries.h"
#include "console/roteirizados_detalhes_window.h"
#include "console/simulacao_retorno_window.h"
#include "console/texto_popup.h"
#include "export/consulta_cliente_sefaz_window.h"
#include "export/exportacao_remessa.h"
#include "export/layout_roteirizador.h"
#include "export/pedido_integracao.h"
#include "host/database_helpers.h"
#include "host/event_guard.h"
#include "host/grid_export.h"
#include "import/consulta_rotas_visilog.h"
#include "import/importacao_pathfind_rotas_window.h"
#include "import/importacao_roadnet_rotas_window.h"
#include "import/importacao_visilog_rotas_window.h"
#include "import/simulacao_retorno.h"
#include "monitoring/escolha_servico.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "platform/database.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_printer.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Every handler runs guarded: errors reach the error dialog, never Qt's event loop.
template <typename F> auto guarded(F f) {
    return [f] { runGuarded(f); };
}

QToolButton* bottomButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setMinimumWidth(110);
    return button;
}

DataGrid* makeGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setColumns(columns);
    return grid;
}

void setRedWhen(DataGrid* grid, QStringList situations) {
    GridModel* model = grid->model();
    // The callback is held by the model it points to and carries its own copy of the codes. With
    // "C" alone, as for the pending grid, a row marked "R" stays black; the sent grid lists both,
    // so there it turns red.
    model->setRowTextColor([model, situations](int row) {
        const QString situation = model->value(row, QStringLiteral("SITUACAO")).toString();
        return situations.contains(situation) ? QColor(Qt::red) : QColor(Qt::black);
    });
}

} // namespace

void ConsoleProgress::start(const QString& caption, int total) {
    label_->setText(caption);
    // A negative total is raised to 0. Qt shows a bar whose range is 0 to 0 as busy rather than as
    // a percentage.
    bar_->setRange(0, std::max(total, 0));
    bar_->setValue(0);
    panel_->show();
    // Lets the panel paint before the work blocks the event loop. User input is held back, so a
    // click cannot start a second handler in the middle of the first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sincePaint_.start();
}

// With lines taking 20 ms each, the steps at 20 and 40 ms return at once and the one at 60 ms
// paints.
void ConsoleProgress::step(int position) {
    // The bar repaints itself on almost every new value: painting after every line of a 10,000-line
    // import cost more than importing the line. The last position is always shown.
    if (sincePaint_.isValid() && sincePaint_.elapsed() < 50 && position < bar_->maximum())
        return;
    bar_->setValue(position);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarted after the painting, so the time spent on it does not count towards the next 50 ms.
    sincePaint_.start();
}

void ConsoleProgress::finish() {
    bar_->setValue(bar_->maximum());
    panel_->hide();
}

// The order of the building calls matters. The progress object starts with null widgets because
// its panel is created by montaTela; montaRoteirizados rearranges a tab that montaTela made, and
// montaCargaInicial fills pages from it. The real progress object is assigned once the panel
// exists, before any handler can use it.
TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(db::Database& database, QWidget* parent)
    : TF_Single_Form5(parent), database_(database), progress_(nullptr, nullptr, nullptr) {
    setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    setWindowTitle(QStringLiteral("Integração Roteirização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    FormCreate();
    montaTela();
    montaRoteirizados();
    montaCargaInicial();
    progress_ = ConsoleProgress(pnlProgressBar, cxProgressBar, cxLblProgressBar);
    pgPedidos->setCurrentWidget(tabPedidoPendente);
}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() = default;

void TF_IntegracaoPedidosRoteirizacao::montaTela() {
    B_Localizar = addToolButton(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localizar Pedidos"));
    B_Gerar = addToolButton(QStringLiteral("B_Gerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gerar Arquivo Exportação"));
    B_ProcessarRetorno =
        addToolButton(QStringLiteral("B_ProcessarRetorno"), QStringLiteral("&Processar Retorno"),
                      QStringLiteral("Processar Arquivo de Retorno"));
    B_ProcessarRetorno->setFixedWidth(110);
    B_SimularRetorno = addToolButton(QStringLiteral("B_SimularRetorno"), QStringLiteral("Simular"),
                                     QStringLiteral("Simular o Processamento do Retorno"));
    connect(B_Localizar, &QToolButton::clicked, this, guarded([this] { B_LocalizarClick(); }));
    connect(B_Gerar, &QToolButton::clicked, this, guarded([this] { B_GerarClick(); }));
    connect(B_ProcessarRetorno, &QToolButton::clicked, this, guarded([this] { B_ProcessarRetornoClick(); }));
    connect(B_SimularRetorno, &QToolButton::clicked, this, guarded([this] { B_SimularRetornoClick(); }));

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    pgPrincipal = new QTabWidget(clientArea());
    pgPrincipal->setObjectName(QStringLiteral("pgPrincipal"));
    layout->addWidget(pgPrincipal, 1);

    tabPedidos = montaAbaPedidos();
    pgPrincipal->addTab(tabPedidos, QStringLiteral("Pedidos"));

    tbCargaInicial = new QWidget(pgPrincipal);
    tbCargaInicial->setObjectName(QStringLiteral("tbCargaInicial"));
    auto* cargaLayout = new QVBoxLayout(tbCargaInicial);
    pgCargaInicial = new QTabWidget(tbCargaInicial);
    pgCargaInicial->setObjectName(QStringLiteral("pgCargaInicial"));
    cargaLayout->addWidget(pgCargaInicial);
    // The tuples carry the addresses of the member pointers, so one loop creates the pages and
    // stores them where CargaInicialWidget will look for them.
    for (auto [page, name, caption] : {std::tuple{&tbProdutos, "tbProdutos", "Produtos"},
                                       std::tuple{&tbVeiculos, "tbVeiculos", "Veículos"},
                                       std::tuple{&tbCargaClientes, "tbCargaClientes", "Clientes"}}) {
        *page = new QWidget(pgCargaInicial);
        (*page)->setObjectName(QString::fromUtf8(name));
        pgCargaInicial->addTab(*page, QString::fromUtf8(caption));
    }
    pgPrincipal->addTab(tbCargaInicial, QStringLiteral("Carga Inicial"));
    // Connected after both tabs were added, since QTabWidget already reports a change when its
    // first page goes in, before the objects the handlers use exist.
    connect(pgPrincipal, &QTabWidget::currentChanged, this, guarded([this] {
                // Coming back to the orders puts the pending page in front before the common
                // handler runs.
                if (pgPrincipal->currentWidget() == tabPedidos)
                    tabPedidosShow();
                pgPrincipalChange();
            }));

    pnlProgressBar = new QFrame(clientArea());
    pnlProgressBar->setObjectName(QStringLiteral("pnlProgressBar"));
    auto* progressLayout = new QVBoxLayout(pnlProgressBar);
    cxLblProgressBar = new QLabel(pnlProgressBar);
    cxLblProgressBar->setObjectName(QStringLiteral("cxLblProgressBar"));
    cxLblProgressBar->setAlignment(Qt::AlignCenter);
    cxLblProgressBar->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    cxProgressBar = new QProgressBar(pnlProgressBar);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    progressLayout->addWidget(cxLblProgressBar);
    progressLayout->addWidget(cxProgressBar);
    pnlProgressBar->hide();
    layout->addWidget(pnlProgressBar);
}

QWidget* TF_IntegracaoPedidosRoteirizacao::montaAbaPedidos() {
    auto* page = new QWidget(pgPrincipal);
    page->setObjectName(QStringLiteral("tabPedidos"));
    auto* layout = new QVBoxLayout(page);

    pnlTop = new QFrame(page);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(new QLabel(QStringLiteral("Empresa"), pnlTop));
    cmbEmpresa = new QComboBox(pnlTop);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setMinimumWidth(320);
    top->addWidget(cmbEmpresa);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Período"), pnlTop));
    for (auto [editor, name] :
         {std::pair{&edtDataInicial, "edtDataInicial"}, std::pair{&edtDataFinal, "edtDataFinal"}}) {
        *editor = new QDateEdit(pnlTop);
        (*editor)->setObjectName(QString::fromUtf8(name));
        (*editor)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*editor)->setCalendarPopup(true);
        top->addWidget(*editor);
    }
    top->addStretch();
    layout->addWidget(pnlTop);
    // The activated signal comes only from a choice by the user. FormShow sets the index in code
    // and therefore reopens the parameters itself.
    connect(cmbEmpresa, qOverload<int>(&QComboBox::activated), this,
            guarded([this] { cmbEmpresaCloseUp(); }));
    // Unlike the combo box, this signal also fires when FormShow sets the dates in code. By then
    // the constructor has finished, which matters because limpaListas uses the cargaInicial
    // object.
    for (QDateEdit* editor : {edtDataInicial, edtDataFinal})
        connect(editor, &QDateEdit::dateChanged, this, guarded([this] { limpaListas(); }));

    pgPedidos = new QTabWidget(page);
    pgPedidos->setObjectName(QStringLiteral("pgPedidos"));
    layout->addWidget(pgPedidos, 1);

    // Creates one tab, moves the grid into it and returns the empty button row below the grid for
    // the caller to fill.
    auto tab = [this](QWidget** widget, const char* name, const char* caption, DataGrid* grid) {
        *widget = new QWidget(pgPedidos);
        (*widget)->setObjectName(QString::fromUtf8(name));
        auto* tabLayout = new QVBoxLayout(*widget);
        grid->setParent(*widget);
        tabLayout->addWidget(grid, 1);
        auto* buttons = new QHBoxLayout();
        tabLayout->addLayout(buttons);
        pgPedidos->addTab(*widget, QString::fromUtf8(caption));
        return buttons;
    };

    cxGridPendentes = makeGrid(page, QStringLiteral("cxGridPendentes"), colunasPendentes());
    setRedWhen(cxGridPendentes, {QStringLiteral("C")});
    QHBoxLayout* pendentes = tab(&tabPedidoPendente, "tabPedidoPendente", "Pendentes", cxGridPendentes);
    cxGridInconsistentes = makeGrid(page, QStringLiteral("cxGridInconsistentes"), colunasInconsistentes());
    QHBoxLayout* inconsistentes =
        tab(&tabPedidosInconsistente, "tabPedidosInconsistente", "Inconsistentes", cxGridInconsistentes);
    cxGridEnviados = makeGrid(page, QStringLiteral("cxGridEnviados"), colunasEnviados());
    setRedWhen(cxGridEnviados, {QStringLiteral("C"), QStringLiteral("R")});
    QHBoxLayout* enviados = tab(&tabPedidoEnviado, "tabPedidoEnviado", "Enviados", cxGridEnviados);
    cxGridRota = makeGrid(page, QStringLiteral("cxGridRota"), colunasRetorno());
    // The returned button row is left unused, as montaRoteirizados places this tab's buttons
    // beside the grid.
    tab(&tabPedidoRoteirizado, "tabPedidoRoteirizado", "Roteirizados", cxGridRota);

    const QString conferencia = QStringLiteral("Gerar arquivo de Conferência no Excel");
    struct Selection {
        const char* name;
        const char* caption;
        const char* hint;
        int how;
    };
    const Selection selections[] = {{"b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos", Selecionar},
                                    {"b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos", Desmarcar},
                                    {"b_InverterSelecao", "Inverter Seleção", "Inverter Seleção", Inverter}};
    for (const Selection& s : selections) {
        // Copied for the handlers below, which run long after the loop variable is gone.
        const int how = s.how;
        QToolButton* pending = bottomButton(tabPedidoPendente, QString::fromUtf8(s.name),
                                            QString::fromUtf8(s.caption), QString::fromUtf8(s.hint));
        connect(pending, &QToolButton::clicked, this, guarded([this, how] { marcaPendentes(how); }));
        pendentes->addWidget(pending);
        // The suffix keeps the names apart from those of the pending tab, for example
        // "b_SelecionarTodosEnviados".
        QToolButton* sent =
            bottomButton(tabPedidoEnviado, QString::fromUtf8(s.name) + QStringLiteral("Enviados"),
                         QString::fromUtf8(s.caption), QString::fromUtf8(s.hint));
        connect(sent, &QToolButton::clicked, this, guarded([this, how] { marcaEnviados(how); }));
        enviados->addWidget(sent);
    }
    QToolButton* excel = bottomButton(tabPedidoPendente, QStringLiteral("btnExportaExcel"),
                                      QStringLiteral("Excel"), conferencia);
    connect(excel, &QToolButton::clicked, this, guarded([this] { btnExportaExcelClick(); }));
    pendentes->addWidget(excel);
    pendentes->addStretch();
    QToolButton* sentExcel =
        bottomButton(tabPedidoEnviado, QStringLiteral("SpeedButton1"), QStringLiteral("Excel"), conferencia);
    connect(sentExcel, &QToolButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    enviados->addWidget(sentExcel);
    enviados->addStretch();
    QToolButton* print = bottomButton(tabPedidosInconsistente, QStringLiteral("SpeedButton3"),
                                      QStringLiteral("Imprimir"), QString());
    connect(print, &QToolButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    inconsistentes->addWidget(print);
    inconsistentes->addStretch();
    return page;
}

void TF_IntegracaoPedidosRoteirizacao::exibeModal() {
    setWindowState(windowState() | Qt::WindowMaximized);
    userInteraction().showModal(this);
}

void TF_IntegracaoPedidosRoteirizacao::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    // Qt sends a show event each time a hidden window appears again; without the flag, FormShow
    // would reset the company and the dates the user had chosen.
    if (shown_)
        return;
    // Set before FormShow runs, so a failure in it is reported once and not repeated at the next
    // show.
    shown_ = true;
    runGuarded([this] { FormShow(); });
}

// Gives an invalid QVariant when no parameters are open or the column does not exist. Converted to
// a number that is 0, so layoutExportacaoDados then returns 0, a code for which the return
// handlers do nothing.
QVariant TF_IntegracaoPedidosRoteirizacao::parametro(const QString& field) const {
    if (parametros_.isEmpty() || !parametros_.hasColumn(field))
        return {};
    return parametros_.value(0, field);
}

int TF_IntegracaoPedidosRoteirizacao::layoutExportacaoDados() const {
    return parametro(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt();
}

double TF_IntegracaoPedidosRoteirizacao::codigoEmpresa() const {
    // With nothing selected the data is invalid and becomes 0, the value the return handlers test
    // for "no company".
    return cmbEmpresa->currentData().toDouble();
}

QDate TF_IntegracaoPedidosRoteirizacao::dataInicial() const {
    return edtDataInicial->date();
}

QDate TF_IntegracaoPedidosRoteirizacao::dataFinal() const {
    return edtDataFinal->date();
}

void TF_IntegracaoPedidosRoteirizacao::setTabVisible(QTabWidget* pages, QWidget* page, bool visible) {
    pages->setTabVisible(pages->indexOf(page), visible);
}

void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    empresas_ = consultas::abreEmpresas(database_);
    cmbEmpresa->clear();
    for (int row = 0; row < empresas_.rowCount(); ++row)
        cmbEmpresa->addItem(empresas_.value(row, QStringLiteral("RAZAO_SOCIAL")).toString(),
                            empresas_.value(row, QStringLiteral("CODIGO_EMPRESA")));
    // findData gives -1 when the current company is not in the list, which leaves the combo box
    // without a selection and codigoEmpresa at 0.
    cmbEmpresa->setCurrentIndex(cmbEmpresa->findData(EmpresaCorrente(database_).toDouble()));
    // Must follow the selection above, because it reads the company from the combo box, and must
    // precede the layout checks below, which read the parameters it opens.
    reabreParametros();

    // The date is asked of the server, so a wrong clock on the workstation does not shift the
    // periods. On 31 March the orders' period begins on 1 March.
    const QDate hoje = DataHoraServidor(database_).date();
    edtDataInicial->setDate(hoje.addDays(-30));
    edtDataFinal->setDate(hoje);
    cargaInicial->definePeriodoClientes(hoje.addDays(-360), hoje);
    cargaInicial->aplicaLayout(layoutExportacaoDados());

    // A code no routing program has keeps the design caption and shows no routing actions.
    if (const LayoutRoteirizador* layout = layoutRoteirizador(layoutExportacaoDados())) {
        setWindowTitle(layout->legenda());
        if (layout->console().enviaPorServico) {
            // Orders sent through the service have no product or client loads, so only the vehicle
            // page remains.
            setTabVisible(pgCargaInicial, tbProdutos, false);
            setTabVisible(pgCargaInicial, tbCargaClientes, false);
        }
    }

    pgPrincipal->setCurrentWidget(tabPedidos);
    pgPedidos->setCurrentWidget(tabPedidoPendente);
    pnlProgressBar->hide();
    // Both pages have been shown once, as the user will find them.
    pgPrincipal->setCurrentWidget(tbCargaInicial);
    pgPrincipal->setCurrentWidget(tabPedidos);
}

void TF_IntegracaoPedidosRoteirizacao::reabreParametros() {
    // Remembers which company the parameters belong to, so that cmbEmpresaCloseUp can tell a new
    // choice from the same one picked again.
    empresaParametros_ = codigoEmpresa();
    parametros_ = consultas::abreParametros(database_, empresaParametros_);
    // Called directly after the assignment, since the visibility rules read the new parameters.
    Q_ParametrosAfterOpen();
}

// Applies the layout's switches to buttons and tabs. It runs at each reopening of the parameters,
// so both states have to be set here; a tab hidden for one company must come back for the next. A
// code without a layout uses a default Console value.
void TF_IntegracaoPedidosRoteirizacao::Q_ParametrosAfterOpen() {
    const LayoutRoteirizador* layout = layoutRoteirizador(layoutExportacaoDados());
    const LayoutRoteirizador::Console console = layout ? layout->console() : LayoutRoteirizador::Console{};
    setToolButtonVisible(B_ProcessarRetorno, console.processaRetorno);
    setToolButtonVisible(B_SimularRetorno, console.processaRetorno);
    // The button says what it will do with this company's orders.
    B_Gerar->setText(console.enviaPorServico ? QStringLiteral("Enviar") : QStringLiteral("&Gerar"));
    setTabVisible(pgPedidos, tabPedidoRoteirizado, console.processaRetorno);
    setTabVisible(pgPrincipal, tbCargaInicial, console.cargaInicial);
}

void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp() {
    // Taken before the reopening overwrites it. The parameters are read again even for the same
    // company, but the lists are emptied only when the company really changed.
    const double anterior = empresaParametros_;
    reabreParametros();
    if (empresaParametros_ != anterior)
        limpaListas();
}

void TF_IntegracaoPedidosRoteirizacao::limpaListas() {
    for (DataGrid* grid : {cxGridPendentes, cxGridInconsistentes, cxGridEnviados, cxGridRota})
        grid->setRows(db::Result());
    // The grid has just lost its rows, so the file button must be brought in line with what is
    // left.
    cxGridRotaDBTableView1CustomDrawCell();
    // Also forgets the client query, which was built for the previous company or period.
    cargaInicial->limpaCargaClientes();
}

void TF_IntegracaoPedidosRoteirizacao::pgPrincipalChange() {
    // For layout 5 the pages are the opposite of what layout 4 shows: products and clients appear
    // and vehicles are hidden.
    if (pgPrincipal->currentWidget() == tbCargaInicial && layoutExportacaoDados() == 5) {
        setTabVisible(pgCargaInicial, tbCargaClientes, true);
        setTabVisible(pgCargaInicial, tbProdutos, true);
        setTabVisible(pgCargaInicial, tbVeiculos, false);
    }
    // Comes after the visibility changes, because hiding the page in front moves another one
    // there. That move may already have run the same handler; the opened flags in
    // CargaInicialWidget then make this call do nothing.
    if (pgPrincipal->currentWidget() == tbCargaInicial)
        pgCargaInicialChange();
}

void TF_IntegracaoPedidosRoteirizacao::tabPedidosShow() {
    pgPedidos->setCurrentWidget(tabPedidoPendente);
}

void TF_IntegracaoPedidosRoteirizacao::B_LocalizarClick() {
    // On the initial load tab a search concerns the clients alone; the order lists, the returns
    // and the pesquisou signal are left out.
    if (pgPrincipal->currentWidget() == tbCargaInicial) {
        cargaInicial->abreCargaClientes();
        return;
    }
    {
        const double empresa = codigoEmpresa();
        QWidget* active = pgPedidos->currentWidget();
        // Only the page in front is queried. The others keep the rows of their last search until
        // limpaListas empties them or they are searched themselves.
        if (active == tabPedidoPendente)
            cxGridPendentes->setRows(
                consultas::abrePedidosPendentes(database_, empresa, dataInicial(), dataFinal()));
        else if (active == tabPedidoEnviado)
            cxGridEnviados->setRows(
                consultas::abrePedidosEnviados(database_, empresa, dataInicial(), dataFinal()));
        else if (active == tabPedidosInconsistente)
            cxGridInconsistentes->setRows(
                consultas::abrePedidosInconsistentes(database_, empresa, dataInicial(), dataFinal()));
    }
    // Runs for whichever order page is in front, so the list of returns is refreshed by a search
    // on any of them.
    reabreRetornos();
    pnlProgressBar->hide();
    repaint();
    // Emitted last, when the grids hold their new rows; a query that throws skips it.
    emit pesquisou();
}

void TF_IntegracaoPedidosRoteirizacao::marca(DataGrid* grid, int how) {
    // A value other than Selecionar or Desmarcar inverts. Only displayed rows are touched, so
    // ticks on rows that are not displayed stay as they were.
    const DataGrid::TickAction action = how == Selecionar  ? DataGrid::TickAction::Check
                                        : how == Desmarcar ? DataGrid::TickAction::Uncheck
                                                           : DataGrid::TickAction::Invert;
    grid->tickDisplayedRows(QStringLiteral("SELECIONADO"), action);
}

void TF_IntegracaoPedidosRoteirizacao::marcaPendentes(int how) {
    marca(cxGridPendentes, how);
}

void TF_IntegracaoPedidosRoteirizacao::marcaEnviados(int how) {
    marca(cxGridEnviados, how);
}

void TF_IntegracaoPedidosRoteirizacao::btnExportaExcelClick() {
    if (cxGridPendentes->model()->rowCount() > 0)
        ExportaGridExcel(*cxGridPendentes);
}

void TF_IntegracaoPedidosRoteirizacao::SpeedButton1Click() {
    if (cxGridEnviados->model()->rowCount() > 0)
        ExportaGridExcel(*cxGridEnviados);
}

void TF_IntegracaoPedidosRoteirizacao::SpeedButton3Click() {
    // An empty list gets a message here, whereas the two Excel buttons simply do nothing.
    if (cxGridInconsistentes->model()->rowCount() == 0) {
        mostraAviso(QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão"));
        return;
    }
    // A4 landscape, 12.7 mm margins, 6.35 mm header and footer, grey headings, fitted to the width.
    GridPrinter PrintGridInconsistentes(*cxGridInconsistentes, GridPrintOptions{});
    PrintGridInconsistentes.preview(this);
}

void TF_IntegracaoPedidosRoteirizacao::B_GerarClick() {
    // The caption that Q_ParametrosAfterOpen sets is the switch between the two paths, so changing
    // the text there without changing it here would send service orders down the file path.
    if (B_Gerar->text() == QStringLiteral("Enviar")) {
        ExportacaoRemessa exportacao(database_, progress_, parametros_);
        // The export object serves only to count the selection here; the sending itself is done by
        // the monitoring window in enviaPedidosRavex.
        if (exportacao.selecionaPedidosExportacao(cxGridPendentes->model()->rows()) < 1) {
            mostraAviso(QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique."));
            return;
        }
        enviaPedidosRavex();
        return;
    }
    cxProgressBar->setValue(0);
    cxLblProgressBar->clear();
    pnlProgressBar->show();
    // Paints at once, because the work that follows keeps the event loop from doing it.
    repaint();
    // Whatever happens, the list comes back to life and the panel goes away.
    struct Restore {
        // Declared at method level, so it takes effect after the renewed search at the end as well
        // as when an error leaves the method. Until then the pending grid stays disabled.
        TF_IntegracaoPedidosRoteirizacao* console;
        ~Restore() {
            console->cxGridPendentes->setEnabled(true);
            console->pnlProgressBar->hide();
        }
    } restore{this};
    cxGridPendentes->setEnabled(false);

    ExportacaoRemessa exportacao(database_, progress_, parametros_);
    QWidget* page = pgPedidos->currentWidget();
    // Stays false on the inconsistent and returned pages, where the button generates nothing and
    // no search is needed.
    bool buscar = false;
    try {
        if (page == tabPedidoPendente) {
            // Set before the work, because generating the files is always followed by a search on
            // this page. For orders already sent, the export itself tells whether one is needed.
            buscar = true;
            const LayoutRoteirizador* layout = layoutRoteirizador(layoutExportacaoDados());
            // The client check runs before any file is generated and is skipped for layouts that
            // send through the service. A code without a layout is checked too.
            if (!layout || !layout->console().enviaPorServico)
                consultaClienteSefazAntesDaExportacao(database_, *cxGridPendentes->model(), this);
            exportacao.geraArquivosRemessa(
                ListaPedidos{cxGridPendentes->model()->rows(), cxGridPendentes->displayedRows()});
        } else if (page == tabPedidoEnviado) {
            buscar = exportacao.reenviaArquivosRemessa(
                ListaPedidos{cxGridEnviados->model()->rows(), cxGridEnviados->displayedRows()});
        }
    } catch (...) {
        // Orders already booked must leave the lists they were in.
        if (exportacao.listasAlteradas())
            B_LocalizarClick();
        // Passed on after the lists were refreshed, so the guard around the click still reports
        // the error that stopped the export.
        throw;
    }
    // Searches on either sign: the page asked for it, or the export says it changed the lists.
    if (buscar || exportacao.listasAlteradas())
        B_LocalizarClick();
}

void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick() {
    if (!confirma(QStringLiteral("Deseja Confirmar o Processo de Retorno?")))
        return;
    const int layout = layoutExportacaoDados();
    // Only codes 2 to 5 have a return to import. Code 1 and unknown codes end here without a
    // message.
    if (layout < 2 || layout > 5)
        return;
    if (codigoEmpresa() == 0) {
        mostraInformacao(QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação."));
        if (cmbEmpresa->isEnabled() && cmbEmpresa->isVisible())
            cmbEmpresa->setFocus();
        return;
    }
    if (layout == 4) {
        // Ravex computes the routes itself: the monitoring window fetches them as loads.
        processaRetornoRavex(database_, codigoEmpresa(), this);
        B_LocalizarClick();
        return;
    }
    const QVariant frete = parametro(QStringLiteral("FRETE_PADRAO"));
    const int empresa = int(codigoEmpresa());
    std::unique_ptr<TF_ImportacaoRotas> importador;
    // Starts at a value other than 0, because 0 is the only result that opens the importer's
    // window further down.
    double resultado = -1;
    if (layout == 2) {
        auto visilog = std::make_unique<TF_ImportacaoVisilogRotas>(database_, progress_, frete, this);
        const QString rotas = consultaRotasVisilog();
        // An empty JSON array means the service had no routes for the period. The method ends
        // here, before the list of returns is reopened.
        if (rotas == QStringLiteral("[]")) {
            mostraAviso(QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!"));
            return;
        }
        resultado = visilog->processaRetorno(rotas, empresa);
        // The window moves to the common pointer so that it outlives this block and can be shown
        // at the end. The importer's own type is needed only for the call above, as each one has
        // its own entry point.
        importador = std::move(visilog);
    } else {
        const QString arquivo = userInteraction().openFileName(
            QString(), filtroQt(QStringLiteral("Arquivos de Texto (*.txt)|*.TXT")), QString());
        if (arquivo.isEmpty())
            return;
        const QVariant pedagio = parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO"));
        // A company without a toll expense type passes 0 on instead of a null.
        const QVariant tipoPedagio = pedagio.isNull() ? QVariant(0) : pedagio;
        if (layout == 3) {
            auto pathfind = std::make_unique<TF_ImportacaoPathFindRotas>(database_, progress_, frete, this);
            pathfind->idTipoDespesaPedagio = tipoPedagio;
            // The company's monitoring parameters decide between two readings of the same kind of
            // file, so the same layout 3 can lead to either method.
            const bool monitoramento = ImportacaoPathFind::usaLayoutMonitoramento(
                parametro(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")),
                parametro(QStringLiteral("LAYOUT_INTEGRACAO")));
            resultado = monitoramento ? pathfind->processaRetorno14_6(arquivo, empresa)
                                      : pathfind->processaRetorno(arquivo, empresa);
            importador = std::move(pathfind);
        } else {
            // Only layout 5 gets here: 2 and 3 have their own branches, 4 returned earlier and
            // other codes were turned away at the start.
            auto roadnet = std::make_unique<TF_ImportacaoRoadnetRotas>(database_, progress_, frete, this);
            roadnet->idTipoDespesaPedagio = tipoPedagio;
            resultado = roadnet->processaRetorno(arquivo, empresa);
            importador = std::move(roadnet);
        }
    }
    if (resultado == 0)
        userInteraction().showModal(importador.get());
    // Done for any result, after the importer's window has closed, so that a return just recorded
    // appears in the list.
    reabreRetornos();
}

void TF_IntegracaoPedidosRoteirizacao::B_SimularRetornoClick() {
    const int layout = layoutExportacaoDados();
    if (layout < 2 || layout > 5)
        return;
    if (codigoEmpresa() == 0) {
        mostraInformacao(QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação."));
        return;
    }
    QString arquivo;
    // Only these two layouts read a file. Layouts 2 and 4 go on with an empty path, and the
    // simulation receives the period's dates as text for them.
    if (layout == 3 || layout == 5) {
        arquivo = userInteraction().openFileName(
            QString(), filtroQt(QStringLiteral("Arquivos de Texto (*.txt)|*.TXT")), QString());
        if (arquivo.isEmpty())
            return;
    }
    const SimulacaoRetorno simulacao =
        simulaRetorno(database_, progress_, parametros_, codigoEmpresa(), arquivo, edtDataInicial->text(),
                      edtDataFinal->text(), servicoMonitoramento);
    if (simulacao.estado == SimulacaoRetorno::SemRotas) {
        mostraAviso(QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!"));
        return;
    }
    // Without routes the user was told above; any other unfinished state ends here without a
    // further message.
    if (simulacao.estado != SimulacaoRetorno::Simulado)
        return;
    // A local window is enough, since showModal returns only after it has closed.
    TF_SimulacaoRetorno janela(simulacao.resultado, this);
    userInteraction().showModal(&janela);
}

// ---- "Roteirizados": details, undo and the stored answer file of a return ----

void TF_IntegracaoPedidosRoteirizacao::montaRoteirizados() {
    // The returns' buttons stand in a narrow panel right of the grid.
    auto* pagina = qobject_cast<QVBoxLayout*>(tabPedidoRoteirizado->layout());
    // The grid leaves the page's layout to join a row with the button panel. That row goes in at
    // index 0, above the button row the tab was built with, and takes the stretch so the grid
    // keeps the free space.
    pagina->removeWidget(cxGridRota);
    auto* linha = new QHBoxLayout();
    linha->addWidget(cxGridRota, 1);
    auto* painel = new QFrame(tabPedidoRoteirizado);
    painel->setObjectName(QStringLiteral("pnlBotoesRota"));
    auto* botoes = new QVBoxLayout(painel);
    botoes->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(painel);
    pagina->insertLayout(0, linha, 1);

    btnDetalhesRota = bottomButton(painel, QStringLiteral("btnDetalhesRota"), QStringLiteral("Detalhes"),
                                   QStringLiteral("Visualizar Detalhes"));
    btnExcluirRota = bottomButton(painel, QStringLiteral("btnExcluirRota"), QStringLiteral("Excluir"),
                                  QStringLiteral("Excluir Rota"));
    btnVisualizarArq = bottomButton(painel, QStringLiteral("btnVisualizarArq"), QStringLiteral("Arquivo"),
                                    QStringLiteral("Visualizar Arquivo de Retorno"));
    for (QToolButton* botao : {btnDetalhesRota, btnExcluirRota, btnVisualizarArq})
        botoes->addWidget(botao);
    botoes->addStretch();
    // Stays disabled until a focused row says it has a file.
    btnVisualizarArq->setEnabled(false);

    connect(btnDetalhesRota, &QToolButton::clicked, this, guarded([this] { btnDetalhesRotaClick(); }));
    connect(btnExcluirRota, &QToolButton::clicked, this, guarded([this] { btnExcluirRotaClick(); }));
    connect(btnVisualizarArq, &QToolButton::clicked, this, guarded([this] { btnVisualizarArqClick(); }));
    // Goes through the button's click, so a double click does nothing while the button is
    // disabled.
    connect(cxGridRota, &DataGrid::rowDoubleClicked, this, guarded([this] { btnDetalhesRota->click(); }));
    connect(cxGridRota, &DataGrid::focusedRowChanged, this,
            guarded([this] { cxGridRotaDBTableView1CustomDrawCell(); }));
    cxGridRota->setColumnAutoWidth(true);
    // The reasons of a refused undo run over several lines: a click on the cell shows them whole.
    connect(cxGridRota->view(), &QTreeView::clicked, this, [this](const QModelIndex& indice) {
        GridModel* model = cxGridRota->model();
        const int row = cxGridRota->focusedRow();
        // The click signal reports any cell, so clicks outside the reasons column are dropped
        // here. The text is taken from the focused row, not from the clicked index.
        if (row < 0 || indice.column() != model->columnOf(QStringLiteral("inconsistencias")))
            return;
        const QString texto = model->value(row, QStringLiteral("INCONSISTENCIAS")).toString();
        if (!texto.isEmpty())
            mostraTextoPopup(cxGridRota->view()->viewport(), cxGridRota->view()->visualRect(indice), texto);
    });

    // Built once and reused; btnDetalhesRotaClick gives it the return and the parameters before
    // each showing.
    F_RoteirizadosDetalhes = new TF_RoteirizadosDetalhes(database_, this);
    // Held in a variable so that another way of opening can be put in its place. fromLocalFile
    // escapes characters such as "#", which would otherwise be read as part of a URL.
    abreArquivo = [](const QString& caminho) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    };
}

void TF_IntegracaoPedidosRoteirizacao::reabreRetornos() {
    // The focus stays on the return it was on, or, when that one is gone, on the row that took its
    // place: jumping to the first row would lead a second click to another return.
    const QString id = QStringLiteral("ID_RETORNO_ROTEIRIZADOR");
    // The identity and the screen position must both be taken before setRows replaces the rows
    // they refer to.
    const int focado = cxGridRota->focusedRow();
    const QVariant retornoFocado = focado >= 0 && focado < cxGridRota->model()->rowCount()
                                       ? cxGridRota->model()->value(focado, id)
                                       : QVariant();
    // The focused row is a model index, while this is its place among the displayed rows; the two
    // differ once the grid is sorted or filtered. It is -1 when nothing was focused.
    const qsizetype posicao = cxGridRota->displayedRows().indexOf(focado);
    cxGridRota->setRows(consultas::abreRetornos(database_, codigoEmpresa(), dataInicial(), dataFinal()));
    const QList<int> linhas = cxGridRota->displayedRows();
    int foco = -1;
    for (const int linha : linhas)
        if (!retornoFocado.isNull() &&
            cxGridRota->model()->value(linha, id).toDouble() == retornoFocado.toDouble())
            foco = linha;
    // If the last of five rows is gone, position 4 is clamped to 3, the new last row; if the
    // second is gone, position 1 now holds the one that followed it. Without an earlier focus, -1
    // becomes 0 and the first row is taken.
    if (foco < 0 && !linhas.isEmpty())
        foco = linhas.value(std::clamp<qsizetype>(posicao, 0, linhas.size() - 1));
    if (foco >= 0)
        cxGridRota->setFocusedRow(foco);
    // Called explicitly because the focus may land on the same row number, while the return in
    // that row is another one.
    cxGridRotaDBTableView1CustomDrawCell();
}

// Does no drawing: it enables the file button from the TEM_ARQUIVO value of the focused row. It
// runs on a change of focus and after the rows are replaced or emptied.
void TF_IntegracaoPedidosRoteirizacao::cxGridRotaDBTableView1CustomDrawCell() {
    const int row = cxGridRota->focusedRow();
    const bool temArquivo =
        row >= 0 && cxGridRota->model()->value(row, QStringLiteral("TEM_ARQUIVO")).toBool();
    btnVisualizarArq->setEnabled(temArquivo);
}

void TF_IntegracaoPedidosRoteirizacao::btnDetalhesRotaClick() {
    const int row = cxGridRota->focusedRow();
    if (row < 0)
        return;
    // The return and the layout are set before the window is shown, because the same window still
    // holds those of the last call.
    F_RoteirizadosDetalhes->setRetorno(
        cxGridRota->model()->value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble());
    F_RoteirizadosDetalhes->setParametros(layoutExportacaoDados(),
                                          parametro(QStringLiteral("ROTEIRIZACAO_CROSSDOCKING")).toInt());
    F_RoteirizadosDetalhes->setWindowState(F_RoteirizadosDetalhes->windowState() | Qt::WindowMaximized);
    userInteraction().showModal(F_RoteirizadosDetalhes);
}

void TF_IntegracaoPedidosRoteirizacao::btnExcluirRotaClick() {
    const int row = cxGridRota->focusedRow();
    if (cxGridRota->model()->rowCount() == 0 || row < 0)
        return;
    // Read now, because the row number loses its meaning as soon as the callback below reopens the
    // list.
    const double id = cxGridRota->model()->value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble();
    DesfazerRoteirizacao desfazer(database_, windowTitle(), [this](double numero) {
        reabreRetornos();
        // Looks through the model's rows rather than the displayed ones, so a return that is
        // merely not displayed still counts as listed and is not reported as undone.
        const db::Result& retornos = cxGridRota->model()->rows();
        for (int r = 0; r < retornos.rowCount(); ++r) {
            if (retornos.value(r, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble() == numero) {
                // Puts the focus on the refused return, where its inconsistencies can be read.
                cxGridRota->setFocusedRow(r);
                return true;
            }
        }
        return false;
    });
    // The result is not needed: the callback has already refreshed the list, and after a No
    // nothing changed.
    desfazer.desfaz(id, layoutExportacaoDados());
}

void TF_IntegracaoPedidosRoteirizacao::btnVisualizarArqClick() {
    const int row = cxGridRota->focusedRow();
    if (row < 0)
        return;
    GridModel* model = cxGridRota->model();
    const QVariant arquivo = consultas::abreArquivoRetorno(
        database_, model->value(row, QStringLiteral("CODIGO_EMPRESA")).toDouble(),
        model->value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble());
    // The file may be gone although the button was enabled, since the grid shows the state of the
    // last search.
    if (arquivo.isNull())
        return;
    // Kept as a member because QTemporaryDir deletes its folder when destroyed; a local object
    // would remove the file while the desktop's program is still opening it.
    if (!arquivoRetorno_)
        arquivoRetorno_ = std::make_unique<ArquivoRetorno>();
    const QString caminho =
        arquivoRetorno_->grava(model->value(row, QStringLiteral("NOME_ARQUIVO")), arquivo.toByteArray(),
                               model->value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble());
    // With no opener set, the file is written and nothing more happens. A false answer means the
    // desktop could not open it, and the message gives the path so that the user can.
    if (abreArquivo && !abreArquivo(caminho))
        mostraAviso(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(caminho));
}

// ---- "Carga Inicial" ----

void TF_IntegracaoPedidosRoteirizacao::montaCargaInicial() {
    cargaInicial = new CargaInicialWidget(*this);
    // Connected only now, because the handler needs the object created above and adding the pages
    // would already have fired the signal.
    connect(pgCargaInicial, &QTabWidget::currentChanged, this, guarded([this] { pgCargaInicialChange(); }));
}

void TF_IntegracaoPedidosRoteirizacao::pgCargaInicialChange() {
    cargaInicial->pgCargaInicialChange();
}

void TF_IntegracaoPedidosRoteirizacao::enviaPedidosRavex() {
    {
        // Released also when an error escapes it; the lists are then not searched again.
        auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(database_, this);
        MonitoramentoViagens& monitoramento = janela->monitoramento();
        monitoramento.vCodigoEmpresa = int(codigoEmpresa());
        const GridModel* pendentes = cxGridPendentes->model();
        const int atual = cxGridPendentes->focusedRow();
        // Hands over the focused order's number; with no row focused, the monitoring object keeps
        // the value it started with.
        if (atual >= 0 && atual < pendentes->rowCount())
            monitoramento.vSequencialPedido =
                pendentes->value(atual, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        janela->pnlRomaneio->hide();
        janela->pnlOperacoes->hide();
        // The window is visible while the orders are sent, so the user can follow it. It is then
        // hidden and shown again as modal, because Qt applies modality only when a window is
        // shown.
        janela->show();
        janela->btnEnviaPedidosClick();
        janela->hide();
        userInteraction().showModal(janela.get());
    }
    // The block above has already destroyed the window, so the search runs with the console alone
    // and shows which orders are still pending.
    B_LocalizarClick();
}

QString TF_IntegracaoPedidosRoteirizacao::consultaRotasVisilog() {
    // The leading "::" selects the free function; the bare name would find this method instead.
    // The dates go as the editors show them, for example "01/03/2024".
    return ::consultaRotasVisilog(database_, parametro(QStringLiteral("USUARIO_WS_VISILOG")),
                                  parametro(QStringLiteral("SENHA_WS_VISILOG")), edtDataInicial->text(),
                                  edtDataFinal->text());
}
