/*
 * Builds the monitoring window, passes its button clicks to MonitoramentoViagens and writes the
 * progress that comes back through exibirLog. The free functions at the end each open the window
 * for one task: they set fields on monitoramento(), show the window so that the first showEvent
 * runs FormShow, start the action if there is one, then hide the window and show it again modally.
 * The fields must be set before that first show, because showEvent runs FormShow just once.
 */
#include "monitoring/integracao_monitoramento_viagens_window.h"

#include "host/event_guard.h"
#include "monitoring/dados_romaneio.h"
#include "monitoring/escolha_servico.h"
#include "platform/format_settings.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* botao(QWidget* pai, const QString& nome, const QString& legenda) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setMinimumWidth(110);
    return b;
}

QLabel* rotulo(QWidget* pai, const QString& nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// MonitoramentoViagens receives this window as its log while no widget exists yet, so nothing may
// be logged until memoRetorno has been created at the end of this constructor.
// servicoMonitoramento is passed as a function, which leaves the choice of service to a later call
// with a letter.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(db::Database& database, QWidget* parent)
    : TF_Single_Form5(parent),
      monitoramento_(std::make_unique<MonitoramentoViagens>(database, *this, servicoMonitoramento)) {
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    setWindowTitle(QStringLiteral("Integração Monitoramento de Viagens"));
    setWindowFlag(Qt::Window);
    FormCreate();
    resize(760, 520);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);

    pnlRomaneio = new QFrame(clientArea());
    pnlRomaneio->setObjectName(QStringLiteral("pnlRomaneio"));
    auto* cabecalho = new QHBoxLayout(pnlRomaneio);
    cabecalho->addWidget(new QLabel(QStringLiteral("Romaneio"), pnlRomaneio));
    cabecalho->addWidget(lblRomaneio = rotulo(pnlRomaneio, QStringLiteral("lblRomaneio")));
    cabecalho->addSpacing(12);
    cabecalho->addWidget(new QLabel(QStringLiteral("Código"), pnlRomaneio));
    cabecalho->addWidget(lblCodigo = rotulo(pnlRomaneio, QStringLiteral("lblCodigo")));
    cabecalho->addWidget(lblNome = rotulo(pnlRomaneio, QStringLiteral("lblNome")), 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Placa"), pnlRomaneio));
    cabecalho->addWidget(lblPlaca = rotulo(pnlRomaneio, QStringLiteral("lblPlaca")));
    layout->addWidget(pnlRomaneio);

    pnlOperacoes = new QFrame(clientArea());
    pnlOperacoes->setObjectName(QStringLiteral("pnlOperacoes"));
    auto* operacoes = new QHBoxLayout(pnlOperacoes);
    btn_Envia = botao(pnlOperacoes, QStringLiteral("btn_Envia"), QStringLiteral("Envia"));
    btnCorrige = botao(pnlOperacoes, QStringLiteral("btnCorrige"), QStringLiteral("Resolve"));
    btnCancela = botao(pnlOperacoes, QStringLiteral("btnCancela"), QStringLiteral("Cancela"));
    btnEnviaCarga = botao(pnlOperacoes, QStringLiteral("btnEnviaCarga"), QStringLiteral("Envia Carga"));
    btnProcessaRetorno =
        botao(pnlOperacoes, QStringLiteral("btnProcessaRetorno"), QStringLiteral("Processa Retorno"));
    btnCancelaRota = botao(pnlOperacoes, QStringLiteral("btnCancelaRota"), QStringLiteral("Cancelar Rotas"));
    btnEnviaPedidos = botao(pnlOperacoes, QStringLiteral("btnEnviaPedidos"), QStringLiteral("Envia Pedidos"));
    for (QToolButton* b : {btn_Envia, btnCorrige, btnCancela, btnEnviaCarga, btnProcessaRetorno,
                           btnCancelaRota, btnEnviaPedidos})
        operacoes->addWidget(b);
    operacoes->addStretch();
    // The console reaches these through their handlers only.
    for (QToolButton* b : {btnEnviaCarga, btnProcessaRetorno, btnCancelaRota, btnEnviaPedidos})
        b->hide();
    // Qt does not support exceptions leaving a slot, hence runGuarded around the handlers. The
    // functions that open the window call the handlers directly, so an exception there goes on to
    // their own caller.
    connect(btn_Envia, &QToolButton::clicked, this, [this] { runGuarded([this] { btn_EnviaClick(); }); });
    connect(btnCorrige, &QToolButton::clicked, this, [this] { runGuarded([this] { btnCorrigeClick(); }); });
    connect(btnCancela, &QToolButton::clicked, this, [this] { runGuarded([this] { btnCancelaClick(); }); });
    layout->addWidget(pnlOperacoes);

    grpProgresso = new QGroupBox(QStringLiteral(" Progresso "), clientArea());
    grpProgresso->setObjectName(QStringLiteral("grpProgresso"));
    auto* progresso = new QVBoxLayout(grpProgresso);
    memoRetorno = new QTextEdit(grpProgresso);
    memoRetorno->setObjectName(QStringLiteral("memoRetorno"));
    memoRetorno->setReadOnly(true);
    progresso->addWidget(memoRetorno);
    layout->addWidget(grpProgresso, 1);
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

void TF_IntegracaoMonitoramentoViagens::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    if (mostrada_)
        return;
    // Set before FormShow runs, so that neither a show event arriving meanwhile nor the second,
    // modal showing starts it again.
    mostrada_ = true;
    runGuarded([this] { FormShow(); });
}

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    MonitoramentoViagens& m = *monitoramento_;
    m.FormShow();
    // Three of the functions that open this window set no load and hide the header. With the
    // letter X the query is therefore left out unless vForm asks for it.
    if (m.layoutIntegracao() != u'X' || m.vForm == QStringLiteral("Faturamento"))
        CarregaDadosRomaneio(m.vCodigoEmpresa, m.vSequencialRomaneio);
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double CodigoEmpresa,
                                                             double SequencialRomaneio) {
    const db::Result romaneio = Q_Romaneio(monitoramento_->database(), CodigoEmpresa, SequencialRomaneio);
    // The number is shown even when the query finds nothing; the other labels then keep the text
    // they had.
    lblRomaneio->setText(formato::texto(QVariant(SequencialRomaneio)));
    if (romaneio.isEmpty())
        return;
    lblCodigo->setText(formato::texto(romaneio.value(0, QStringLiteral("codigo_motorista"))));
    lblNome->setText(romaneio.value(0, QStringLiteral("nome")).toString());
    lblPlaca->setText(romaneio.value(0, QStringLiteral("placa_veiculo")).toString());
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, CorLog cor) {
    // Indexed by the numeric value of CorLog: the colours must stay in the order of that enum, and
    // a new value needs its own entry here.
    QColor cores[] = {Qt::black, QColor(0, 128, 0), Qt::red, palette().color(QPalette::Highlight)};
    // textCursor() returns a copy. Moving it to the end makes each line go after the last one,
    // wherever the user has clicked or selected text; handing it back below is what lets
    // ensureCursorVisible scroll to the new line.
    QTextCursor cursor = memoRetorno->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(cores[int(cor)]);
    formato.setFontWeight(cor == CorLog::Preto ? QFont::Normal : QFont::Bold);
    cursor.insertText(texto + u'\n', formato);
    memoRetorno->setTextCursor(cursor);
    memoRetorno->ensureCursorVisible();
    // Actions run on the interface thread, so without this the log would not repaint until they
    // end. User input is held back so that no click starts a second action midway; Qt keeps those
    // events and delivers them later. Timers and other events still run here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick() {
    monitoramento_->btn_EnviaClick();
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick() {
    monitoramento_->btnCorrigeClick();
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick() {
    monitoramento_->btnCancelaClick();
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick() {
    monitoramento_->btnEnviaPedidosClick();
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(double codigoEquipamento) {
    monitoramento_->btnEnviaCargaClick(codigoEquipamento);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick() {
    monitoramento_->btnProcessaRetornoClick();
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick() {
    monitoramento_->btnCancelaRotaClick();
}

void processaRetornoRavex(db::Database& database, double empresa, QWidget* dono) {
    auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(database, dono);
    janela->monitoramento().vCodigoEmpresa = int(empresa);
    janela->pnlRomaneio->hide();
    janela->pnlOperacoes->hide();
    // First shown without blocking, so that FormShow runs and the log can be followed while the
    // action works; a modal call here would not return until the window closed.
    janela->show();
    janela->btnProcessaRetornoClick();
    // Qt applies a changed modality only when a window is shown anew, so it is hidden first. The
    // same object is used again, which keeps the log written so far.
    janela->hide();
    userInteraction().showModal(janela.get());
}

void abreMonitoramentoRomaneio(db::Database& database, double empresa, double sequencialRomaneio,
                               QWidget* dono) {
    // No action is started here: the operation panel stays visible and the user chooses. The
    // window lives until showModal returns and is then destroyed with the unique_ptr.
    auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(database, dono);
    MonitoramentoViagens& m = janela->monitoramento();
    m.vCodigoEmpresa = int(empresa);
    m.vSequencialRomaneio = sequencialRomaneio;
    // The header shows the load whatever the service.
    m.vForm = QStringLiteral("Faturamento");
    // Shown once so that it reads its parameters and the load's header, then held modal.
    janela->show();
    janela->hide();
    userInteraction().showModal(janela.get());
}

void cancelaRotasRavex(db::Database& database, double empresa, double idRetorno, QWidget* dono) {
    // Asked before the window is built, so a refusal leaves nothing opened or changed.
    if (!confirma(QStringLiteral("Atenção! Confirma o cancelamento da roteirização do retorno %1 na Ravex?")
                      .arg(formato::texto(QVariant(idRetorno)))))
        return;
    auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(database, dono);
    MonitoramentoViagens& m = janela->monitoramento();
    m.vCodigoEmpresa = int(empresa);
    // Must be in place before btnCancelaRotaClick, which takes no argument and so gets the return
    // to cancel from this object.
    m.vidRetornoRoteirizador = idRetorno;
    janela->pnlRomaneio->hide();
    janela->pnlOperacoes->hide();
    janela->show();
    janela->btnCancelaRotaClick();
    janela->hide();
    userInteraction().showModal(janela.get());
}

void enviaCargaVeiculosRavex(db::Database& database, double empresa, const QList<double>& veiculos,
                             QWidget* dono) {
    auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(database, dono);
    janela->monitoramento().vCodigoEmpresa = int(empresa);
    janela->pnlRomaneio->hide();
    janela->pnlOperacoes->hide();
    janela->show();
    // All vehicles share one window, so their lines gather in a single log. No result is tested
    // between calls: a vehicle that only logs an error does not stop the next one, whereas an
    // exception ends the loop. With an empty list nothing is sent and the window still opens.
    for (double veiculo : veiculos)
        janela->btnEnviaCargaClick(veiculo);
    janela->hide();
    userInteraction().showModal(janela.get());
}
