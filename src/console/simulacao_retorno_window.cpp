/*
 * Lays out the outcome of a simulated import from top to bottom: a summary line, then grids of
 * loads, orders and refused orders, then the messages. The constructor fills everything from the
 * given result and keeps no reference to it, so the result may go away once the window is built.
 */
#include "console/simulacao_retorno_window.h"

#include "import/simulacao_listas.h"
#include "platform/grid/data_grid_widget.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Builds one result grid, owned by dono. Used with the splitter as dono, the order of the calls is
// the order of the grids on screen.
DataGrid* grade(QWidget* dono, const char* nome, const QList<GridColumn>& colunas, const db::Result& linhas) {
    auto* g = new DataGrid(dono);
    g->setObjectName(QString::fromLatin1(nome));
    g->setColumns(colunas);
    g->setGroupPanelVisible(false);
    g->setFilterRowVisible(false);
    g->setRows(linhas);
    return g;
}

} // namespace

TF_SimulacaoRetorno::TF_SimulacaoRetorno(const ResultadoSimulacao& resultado, QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_SimulacaoRetorno"));
    setWindowTitle(QStringLiteral("Simulação do Retorno"));
    FormCreate();
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);

    lblResumo = new QLabel(resultado.resumo(), clientArea());
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);
    layout->addWidget(lblResumo);

    auto* partes = new QSplitter(Qt::Vertical, clientArea());
    cxGridRomaneios =
        grade(partes, "cxGridRomaneios", simulacao::colunasRomaneios(), simulacao::romaneios(resultado));
    cxGridPedidos =
        grade(partes, "cxGridPedidos", simulacao::colunasPedidos(), simulacao::pedidos(resultado));
    cxGridRecusados =
        grade(partes, "cxGridRecusados", simulacao::colunasRecusados(), simulacao::recusados(resultado));
    // The grid is created even when nothing was refused and only hidden, so the member pointer is
    // valid in both cases; the message box below follows the same rule.
    cxGridRecusados->setVisible(!resultado.recusados.isEmpty());
    memMensagens = new QPlainTextEdit(partes);
    memMensagens->setObjectName(QStringLiteral("memMensagens"));
    memMensagens->setReadOnly(true);
    QStringList textos;
    for (const MensagemSimulada& m : resultado.mensagens)
        textos << m.texto;
    memMensagens->setPlainText(textos.join(u'\n'));
    memMensagens->setVisible(!textos.isEmpty());
    layout->addWidget(partes, 1);
    resize(800, 600);
}
