#pragma once

#include "host/single_form5_window.h"
#include "monitoring/log_monitoramento.h"
#include "monitoring/monitoramento_viagens.h"

#include <QList>
#include <memory>

class QGroupBox;
class QLabel;
class QFrame;
class QTextEdit;
class QToolButton;

// "Integração Monitoramento de Viagens": the progress log of one monitoring action, the load it
// works on and its operation buttons. The logic (state, frame, dispatchers) is MonitoramentoViagens;
// an opener sets its fields (vCodigoEmpresa, vSequencialRomaneio, ...) before showing the window.
class TF_IntegracaoMonitoramentoViagens : public TF_Single_Form5, public LogMonitoramento {
    Q_OBJECT
public:
    explicit TF_IntegracaoMonitoramentoViagens(db::Database& database, QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    MonitoramentoViagens& monitoramento() { return *monitoramento_; }

    void FormShow();
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    void exibirLog(const QString& texto, CorLog cor) override;

    void btn_EnviaClick();
    void btnCorrigeClick();
    void btnCancelaClick();
    void btnEnviaPedidosClick();
    // The console's vehicle load calls it once per ticked vehicle.
    void btnEnviaCargaClick(double codigoEquipamento);
    void btnProcessaRetornoClick();
    void btnCancelaRotaClick();

    QFrame* pnlRomaneio = nullptr;
    QLabel* lblRomaneio = nullptr;
    QLabel* lblCodigo = nullptr;
    QLabel* lblNome = nullptr;
    QLabel* lblPlaca = nullptr;
    QFrame* pnlOperacoes = nullptr;
    QToolButton* btn_Envia = nullptr;
    QToolButton* btnCorrige = nullptr;
    QToolButton* btnCancela = nullptr;
    QToolButton* btnEnviaCarga = nullptr;
    QToolButton* btnProcessaRetorno = nullptr;
    QToolButton* btnCancelaRota = nullptr;
    QToolButton* btnEnviaPedidos = nullptr;
    QGroupBox* grpProgresso = nullptr;
    QTextEdit* memoRetorno = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<MonitoramentoViagens> monitoramento_;
    bool mostrada_ = false;
};

// The console's vehicle load for Ravex 2.0: opens the window on `empresa` with its panels hidden,
// sends each vehicle in turn, then shows the log modally until the user closes it.
void enviaCargaVeiculosRavex(db::Database& database, double empresa, const QList<double>& veiculos,
                             QWidget* dono);

// "&Processar Retorno" for Ravex 2.0: opens the window on `empresa` with its panels hidden, retrieves
// the routes as loads, then shows the log modally until the user closes it.
void processaRetornoRavex(db::Database& database, double empresa, QWidget* dono);

// The window opened on one load, its operation panel offered ("Envia", "Resolve", "Cancela").
void abreMonitoramentoRomaneio(db::Database& database, double empresa, double sequencialRomaneio,
                               QWidget* dono);

// "Cancelar Rotas" of one routing return of a Ravex 2.0 company, after the user confirms it.
void cancelaRotasRavex(db::Database& database, double empresa, double idRetorno, QWidget* dono);
