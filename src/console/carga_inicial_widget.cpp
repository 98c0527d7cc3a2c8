/*
 * Builds the product, vehicle and client pages inside the console's own tabs and runs their
 * buttons. Products and vehicles are queried once, when their page first comes to the front, while
 * clients are queried by a search over a period. The two grid loads hand the grid's rows to a
 * CargaInicial made for that click; the client load hands over a query instead. The progress panel
 * belongs to the console, so the load handlers close it through a small guard object that also
 * runs when an error passes through.
 */
#include "console/carga_inicial_widget.h"

#include "console/integracao_pedidos_roteirizacao_window.h"
#include "export/carga_inicial.h"
#include "host/event_guard.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The slot keeps its own copy of the handler, which runs long after the building method returned;
// handlers must therefore capture values or objects that live as long as the connection, not
// locals by reference.
template <typename F> auto guarded(F f) {
    return [f] { runGuarded(f); };
}

QToolButton* botao(QWidget* parent, const QString& nome, const QString& legenda, const QString& dica) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setMinimumWidth(110);
    return b;
}

DataGrid* grade(QWidget* parent, const char* nome, const QList<GridColumn>& colunas) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(nome));
    grid->setColumns(colunas);
    return grid;
}

// The focused row again after the rows were staged or reopened.
struct VoltaLinha {
    DataGrid* grid;
    int linha;
    ~VoltaLinha() {
        // The count is checked at destruction, not when the row was noted, because the grid may
        // have received a shorter list in between.
        if (linha >= 0 && linha < grid->model()->rowCount())
            grid->setFocusedRow(linha);
    }
};

} // namespace

// The console becomes the QObject parent and so owns this object. Its three pages must already
// exist, which is why the console calls this after building its tabs.
CargaInicialWidget::CargaInicialWidget(TF_IntegracaoPedidosRoteirizacao& console)
    : QObject(&console), console_(console) {
    setObjectName(QStringLiteral("CargaInicial"));
    montaProdutos(console.tbProdutos);
    montaVeiculos(console.tbVeiculos);
    montaClientes(console.tbCargaClientes);
}

void CargaInicialWidget::botoesSelecao(QWidget* page, QHBoxLayout* layout, DataGrid* grid,
                                       const char* sufixo) {
    struct Selecao {
        const char* nome;
        const char* legenda;
        int modo;
    };
    // The last number is the mode that marcaRegistros takes, where it also serves as an index into
    // the captions; a new entry here needs a caption there.
    const Selecao selecoes[] = {{"btnSelecionarTodos", "Selecionar Todos", 1},
                                {"btnDesmarcarTodos", "Desmarcar Todos", 0},
                                {"btnInverterSelecao", "Inverter Seleção", 2}};
    for (const Selecao& s : selecoes) {
        // Copied out because the click handler outlives both the loop variable and the array.
        const int modo = s.modo;
        // The suffix keeps object names apart between pages: "btnSelecionarTodos" with "Produtos"
        // gives "btnSelecionarTodosProdutos".
        QToolButton* b = botao(page, QString::fromLatin1(s.nome) + QString::fromLatin1(sufixo),
                               QString::fromUtf8(s.legenda), QString::fromUtf8(s.legenda));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, guarded([this, grid, modo] { marcaRegistros(grid, modo); }));
        layout->addWidget(b);
    }
}

void CargaInicialWidget::montaProdutos(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    cxGridDBTableView2 = grade(page, "cxGridDBTableView2", carga_inicial::colunasProdutos());
    layout->addWidget(cxGridDBTableView2, 1);
    auto* botoes = new QHBoxLayout();
    botoesSelecao(page, botoes, cxGridDBTableView2, "Produtos");
    botoes->addStretch();
    btnCargaProdutos = botao(page, QStringLiteral("btnCargaProdutos"), QStringLiteral("Gerar Carga"),
                             QStringLiteral("Gerar Carga"));
    connect(btnCargaProdutos, &QToolButton::clicked, this, guarded([this] { btnCargaProdutosClick(); }));
    botoes->addWidget(btnCargaProdutos);
    layout->addLayout(botoes);
}

void CargaInicialWidget::montaVeiculos(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    cxGridDBTableView1 = grade(page, "cxGridDBTableView1", carga_inicial::colunasVeiculos(false));
    layout->addWidget(cxGridDBTableView1, 1);
    auto* botoes = new QHBoxLayout();
    botoesSelecao(page, botoes, cxGridDBTableView1, "Veiculos");
    botoes->addStretch();
    btnCargaVeiculos = botao(page, QStringLiteral("btnCargaVeiculos"), QStringLiteral("Gerar Carga"),
                             QStringLiteral("Gerar Carga"));
    connect(btnCargaVeiculos, &QToolButton::clicked, this, guarded([this] { btnCargaVeiculosClick(); }));
    botoes->addWidget(btnCargaVeiculos);
    layout->addLayout(botoes);
}

void CargaInicialWidget::montaClientes(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* periodo = new QHBoxLayout();
    periodo->addWidget(new QLabel(QStringLiteral("Clientes com Fatramento entre"), page));
    // The pairs hold the addresses of the member pointers, so the loop can store each new editor
    // in its member. Comparing that address further down puts the "e" label between the two dates.
    for (auto [editor, nome] : {std::pair{&cxDtInicialCargaDados, "cxDtInicialCargaDados"},
                                std::pair{&cxDtFinalCargaDados, "cxDtFinalCargaDados"}}) {
        *editor = new QDateEdit(page);
        (*editor)->setObjectName(QString::fromLatin1(nome));
        (*editor)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*editor)->setCalendarPopup(true);
        periodo->addWidget(*editor);
        if (editor == &cxDtInicialCargaDados)
            periodo->addWidget(new QLabel(QStringLiteral("e"), page));
    }
    periodo->addStretch();
    layout->addLayout(periodo);
    cxGridDBTableView3 = grade(page, "cxGridDBTableView3", carga_inicial::colunasClientes());
    cxGridDBTableView3->setColumnAutoWidth(true);
    layout->addWidget(cxGridDBTableView3, 1);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    SpeedButton2 = botao(page, QStringLiteral("SpeedButton2"), QStringLiteral("Gerar Carga"),
                         QStringLiteral("Gerar Carga"));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    botoes->addWidget(SpeedButton2);
    layout->addLayout(botoes);
}

void CargaInicialWidget::aplicaLayout(int layoutExportacaoDados) {
    // Other layouts keep the caption and the columns the page was built with.
    if (layoutExportacaoDados != 4)
        return;
    btnCargaVeiculos->setText(QStringLiteral("Enviar"));
    cxGridDBTableView1->setColumnVisible(QStringLiteral("ID_INTEGRACAO_RAVEX"), true);
}

void CargaInicialWidget::definePeriodoClientes(const QDate& inicial, const QDate& final) {
    cxDtInicialCargaDados->setDate(inicial);
    cxDtFinalCargaDados->setDate(final);
}

void CargaInicialWidget::pgCargaInicialChange() {
    QWidget* ativa = console_.pgCargaInicial->currentWidget();
    // The flag is set after the rows are in the grid, so a query that throws leaves the page to be
    // tried again at the next visit. Neither query here takes a company or a period, hence one
    // opening is enough. The client page is left out because it waits for a search.
    if (ativa == console_.tbProdutos && !produtosAbertos_) {
        cxGridDBTableView2->setRows(carga_inicial::abreProdutos(console_.database()));
        produtosAbertos_ = true;
    } else if (ativa == console_.tbVeiculos && !veiculosAbertos_) {
        cxGridDBTableView1->setRows(carga_inicial::abreVeiculos(console_.database()));
        veiculosAbertos_ = true;
    }
}

void CargaInicialWidget::abreCargaClientes() {
    const ConsultaRemessa consulta = carga_inicial::consultaClientes(
        console_.codigoEmpresa(), cxDtInicialCargaDados->date(), cxDtFinalCargaDados->date());
    cxGridDBTableView3->setRows(console_.database().query(consulta.sql, consulta.parametros));
    // Remembered only once the rows have arrived: if the query throws, the grid and the remembered
    // query still belong together.
    consultaClientes_ = consulta;
}

void CargaInicialWidget::limpaCargaClientes() {
    cxGridDBTableView3->setRows(db::Result());
    // With no query remembered, SpeedButton2Click builds one from the typed dates.
    consultaClientes_.reset();
}

// The mode must be 0, 1 or 2, since it indexes the captions unchecked. Errors are caught here
// rather than left to the guard around the click, so that the grid is enabled again and the
// message gets its prefix.
void CargaInicialWidget::marcaRegistros(DataGrid* grid, int modo) {
    static const char* const legendas[] = {"Desmarcando registros...", "Selecionando registros...",
                                           "Invertendo seleção de registros..."};
    Progress& progresso = console_.progresso();
    try {
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        grid->setEnabled(false);
        // Done before the rows are counted and ticked, because both steps work on the displayed
        // rows.
        grid->expandAll();
        // The total is the last position counted from zero: 40 rows give 39, and an empty grid
        // gives 0 instead of -1.
        progresso.start(QString::fromUtf8(legendas[modo]), std::max(grid->displayedRowCount() - 1, 0));
        const DataGrid::TickAction acao = modo == 1   ? DataGrid::TickAction::Check
                                          : modo == 0 ? DataGrid::TickAction::Uncheck
                                                      : DataGrid::TickAction::Invert;
        grid->tickDisplayedRows(QStringLiteral("SELECIONADO"), acao);
        progresso.finish();
        grid->setEnabled(true);
        fechaProgresso();
    } catch (const std::exception& erro) {
        grid->setEnabled(true);
        fechaProgresso();
        mostraErro(QStringLiteral("Ocorreu o seguinte erro: ") + QString::fromUtf8(erro.what()));
    }
}

bool CargaInicialWidget::confirmaCarga(const QString& pergunta) {
    return userInteraction().confirm(console_.windowTitle(), pergunta);
}

void CargaInicialWidget::fechaProgresso() {
    console_.cxLblProgressBar->clear();
    console_.pnlProgressBar->hide();
}

void CargaInicialWidget::btnCargaProdutosClick() {
    if (!confirmaCarga(carga_inicial::perguntaCargaProdutos))
        return;
    // Locals are destroyed in reverse order, so the load object goes first, then the panel closes,
    // and the focus returns to its row last. This holds on an error as well.
    VoltaLinha volta{cxGridDBTableView2, cxGridDBTableView2->focusedRow()};
    struct Fecha {
        CargaInicialWidget* pagina;
        ~Fecha() { pagina->fechaProgresso(); }
    } fecha{this};
    carga_inicial::CargaInicial carga(console_.database(), console_.progresso(), console_.Q_Parametros());
    carga.geraCargaProdutos(cxGridDBTableView2->model()->rows());
}

void CargaInicialWidget::btnCargaVeiculosClick() {
    if (!confirmaCarga(carga_inicial::perguntaCargaVeiculos))
        return;
    VoltaLinha volta{cxGridDBTableView1, cxGridDBTableView1->focusedRow()};
    struct Fecha {
        CargaInicialWidget* pagina;
        ~Fecha() { pagina->fechaProgresso(); }
    } fecha{this};
    carga_inicial::CargaInicial carga(console_.database(), console_.progresso(), console_.Q_Parametros());
    // Tells whether the load went through the service. It can be captured by reference because the
    // load object holding the callback is itself a local of this method. If the callback is not
    // called, the grid keeps its rows and ticks.
    bool enviados = false;
    carga.enviaVeiculosRavex = [this, &enviados](const QList<double>& veiculos) {
        enviados = true;
        enviaCargaVeiculosRavex(console_.database(), console_.codigoEmpresa(), veiculos, &console_);
    };
    carga.geraCargaVeiculos(cxGridDBTableView1->model()->rows());
    // The sent vehicles come back with their Ravex ids and no ticks.
    if (enviados)
        cxGridDBTableView1->setRows(carga_inicial::abreVeiculos(console_.database()));
}

void CargaInicialWidget::SpeedButton2Click() {
    {
        // The inner block closes the panel before the search below starts. A remembered query wins
        // over the dates in the editors: with the grid filled for January and the editors since
        // moved to February, the January clients are written.
        struct Fecha {
            CargaInicialWidget* pagina;
            ~Fecha() { pagina->fechaProgresso(); }
        } fecha{this};
        // Before the first search the grid has no period: the typed one is meant.
        const ConsultaRemessa consulta =
            consultaClientes_
                ? *consultaClientes_
                : carga_inicial::consultaClientes(console_.codigoEmpresa(), cxDtInicialCargaDados->date(),
                                                  cxDtFinalCargaDados->date());
        carga_inicial::CargaInicial carga(console_.database(), console_.progresso(), console_.Q_Parametros());
        carga.geraCargaClientes(consulta);
    }
    // Reached only when the load did not throw; it also makes the typed period the remembered one.
    abreCargaClientes();
}
