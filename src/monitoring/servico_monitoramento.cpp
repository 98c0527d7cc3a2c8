/*
 * Supplies the default answers for actions a service does not override. The load actions and the
 * cancelling of routes print a red line naming the service, while the console's actions are
 * refused through recusaAcao. None of them sends a request, which is why the API id is left
 * unnamed in each signature.
 */
#include "monitoring/servico_monitoramento.h"

#include "monitoring/monitoramento_viagens.h"

namespace {

// The load actions come with the trip sends of each service; until then the window says so.
void indisponivel(MonitoramentoViagens& monitoramento, const ServicoMonitoramento& servico) {
    // nome() is virtual, so the line names the concrete service behind the base reference.
    monitoramento.exibirLog(
        QStringLiteral("Atenção, esta operação ainda não está disponível para %1.").arg(servico.nome()),
        CorLog::Vermelho);
}

// The console's actions are Ravex calls: another service's account must not receive them.
void naoOferecida(MonitoramentoViagens& monitoramento) {
    monitoramento.recusaAcao(
        QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"),
        QStringLiteral("Atenção, a empresa não utiliza a Ravex como sistema de monitoramento. Verifique nos "
                       "Parâmetros Comerciais, aba Sistema Monitoramento"));
}

} // namespace

// A service that offers this action overrides it; the base version sets no error flag and only
// shows the line.
void ServicoMonitoramento::OperacaoEnvia(MonitoramentoViagens& monitoramento, double) const {
    indisponivel(monitoramento, *this);
}

void ServicoMonitoramento::OperacaoResolve(MonitoramentoViagens& monitoramento, double) const {
    indisponivel(monitoramento, *this);
}

void ServicoMonitoramento::OperacaoCancela(MonitoramentoViagens& monitoramento, double) const {
    indisponivel(monitoramento, *this);
}

void ServicoMonitoramento::OperacaoRoteirizadorCancelaRotas(MonitoramentoViagens& monitoramento,
                                                            double) const {
    indisponivel(monitoramento, *this);
}

// A service that overrides just the load actions still inherits this refusal.
void ServicoMonitoramento::OperacaoEnviaPedido(MonitoramentoViagens& monitoramento, double) const {
    naoOferecida(monitoramento);
}

void ServicoMonitoramento::OperacaoEnviaCarga(MonitoramentoViagens& monitoramento, double) const {
    naoOferecida(monitoramento);
}

void ServicoMonitoramento::OperacaoRoteirizadorRetorno(MonitoramentoViagens& monitoramento, double) const {
    naoOferecida(monitoramento);
}
