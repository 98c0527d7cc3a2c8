/*
 * Opens a modal window over the console and runs the SEFAZ check inside it.
 * consultaClienteSefazAntesDaExportacao builds the window and calls gerenciaConsultaClienteSefaz,
 * which shows it only when a ticked order needs the check; showEvent then queues the run. The
 * check occupies the GUI thread, so its callbacks update the label, bar and grid and call repinta
 * after each step. consultando_ and concluida_ tie the events together: they keep the check to one
 * run per window and hold the window open until it ends.
 */
#include "export/consulta_cliente_sefaz_window.h"

#include "export/sefaz_window.h"
#include "host/event_guard.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_model.h"
#include "platform/user_interaction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QPointer<TF_ConsultaClienteSefazMultiSelecao> F_ConsultaClienteSefazMultiSelecao;

namespace {

// Lets the widgets redraw while the check holds the GUI thread. Clicks and keys are left in the
// queue, so the user cannot start anything in the middle of an order.
void repinta() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(db::Database& database,
                                                                         GridModel& pedidos, QWidget* parent)
    : TF_Single_Form5(parent), pedidos_(pedidos) {
    FormCreate();
    setObjectName(QStringLiteral("F_ConsultaClienteSefazMultiSelecao"));
    setWindowTitle(QStringLiteral("Consulta Cliente Sefaz"));
    resize(760, 420);

    auto* layout = new QVBoxLayout(clientArea());
    lblConsultandoPedido = new QLabel(clientArea());
    lblConsultandoPedido->setObjectName(QStringLiteral("lblConsultandoPedido"));
    layout->addWidget(lblConsultandoPedido);
    pbConsulta = new QProgressBar(clientArea());
    pbConsulta->setObjectName(QStringLiteral("pbConsulta"));
    // Minimum and maximum both 0 make Qt draw a busy bar, which stands until mostraBarra brings
    // the first real maximum.
    pbConsulta->setRange(0, 0);
    pbConsulta->setValue(0);
    layout->addWidget(pbConsulta);
    cxGridConsulta = new DataGrid(clientArea());
    cxGridConsulta->setObjectName(QStringLiteral("cxGridConsulta"));
    cxGridConsulta->setColumns(colunasConsultaSefaz());
    cxGridConsulta->setGroupPanelVisible(false);
    cxGridConsulta->setFilterRowVisible(false);
    GridModel* modelo = cxGridConsulta->model();
    modelo->setRowTextColor([modelo](int linha) {
        return corResultadoConsulta(modelo->value(linha, QStringLiteral("COR")).toString());
    });
    layout->addWidget(cxGridConsulta, 1);

    // The query holder lives as long as this window.
    sefaz_ = new TF_SEFAZ(database);
    F_SEFAZ = sefaz_;
    consulta_ = std::make_unique<ConsultaClienteSefaz>(database, sefaz_->consulta);
    consulta_->mostraBarra = [this](int maximo, int posicao) {
        // A maximum of 0 is raised to 1, since a 0 to 0 range would bring the busy bar back.
        pbConsulta->setRange(0, std::max(maximo, 1));
        pbConsulta->setValue(posicao);
        repinta();
    };
    consulta_->mostraConsultando = [this](const QString& texto) {
        lblConsultandoPedido->setText(texto);
        repinta();
    };
    consulta_->resultadoAdicionado = [this] {
        cxGridConsulta->setRows(consulta_->memPedidos());
        repinta();
    };
    // The callback already installed is captured before it is replaced and is called first, so its
    // display goes on working and repinta then makes the text visible.
    sefaz_->consulta.mostraProgresso = [previo = sefaz_->consulta.mostraProgresso](const QString& texto) {
        if (previo)
            previo(texto);
        repinta();
    };
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    // consulta_ holds a reference to sefaz_->consulta, so it has to go first. sefaz_ is a
    // QPointer: if the holder was already destroyed, the delete receives null and does nothing.
    consulta_.reset();
    delete sefaz_.data();
}

bool TF_ConsultaClienteSefazMultiSelecao::existePedidoComConsulta() const {
    return ConsultaClienteSefaz::existePedidoComConsulta(pedidos_.rows());
}

void TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz() {
    if (existePedidoComConsulta())
        userInteraction().showModal(this);
    else
        consulta_->bloqueado = false;
}

void TF_ConsultaClienteSefazMultiSelecao::limpaConsulta() {
    consulta_->limpaConsulta();
}

void TF_ConsultaClienteSefazMultiSelecao::consultarDadosSefaz() {
    consultando_ = true;
    // Its destructor sets the flags on every way out, an exception included; otherwise closeEvent
    // would go on refusing to close the window.
    struct Fim {
        TF_ConsultaClienteSefazMultiSelecao* janela;
        ~Fim() {
            janela->consultando_ = false;
            janela->concluida_ = true;
        }
    } fim{this};
    consulta_->consultarDadosSefaz(
        pedidos_.rows(), [this](int linha) { pedidos_.setValue(linha, QStringLiteral("SELECIONADO"), 0); });
}

void TF_ConsultaClienteSefazMultiSelecao::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    // Qt can send a show event more than once, for example after the window is minimized and
    // restored; later ones must not repeat the check.
    if (consultando_ || concluida_)
        return;
    // Set before the call is queued, so a close or a second show event arriving before the check
    // starts already finds it running.
    consultando_ = true;
    // After the window has painted itself, so the user sees the check start.
    QMetaObject::invokeMethod(
        this,
        [this] {
            runGuarded([this] {
                limpaConsulta();
                consultarDadosSefaz();
            });
            // Fim exists only inside consultarDadosSefaz, so these lines also cover a failure in
            // limpaConsulta, once runGuarded has returned.
            consultando_ = false;
            concluida_ = true;
        },
        Qt::QueuedConnection);
}

void TF_ConsultaClienteSefazMultiSelecao::closeEvent(QCloseEvent* event) {
    // The check runs to its end: closing half-way would leave orders ticked whose client is blocked.
    if (consultando_) {
        event->ignore();
        return;
    }
    // The global is cleared only when it points to this window, so closing one never hides another
    // that has taken its place.
    if (F_ConsultaClienteSefazMultiSelecao == this)
        F_ConsultaClienteSefazMultiSelecao = nullptr;
    TF_Single_Form5::closeEvent(event);
}

void consultaClienteSefazAntesDaExportacao(db::Database& database, GridModel& pendentes, QWidget* console) {
    auto janela = std::make_unique<TF_ConsultaClienteSefazMultiSelecao>(database, pendentes, console);
    // The global is a QPointer, so it turns null by itself when janela is destroyed on return,
    // even if the window was never shown.
    F_ConsultaClienteSefazMultiSelecao = janela.get();
    janela->gerenciaConsultaClienteSefaz();
}
