#include "monitoring/servico_monitoramento.h"

#include "monitoring/monitoramento_viagens.h"
#include "monitoring/pathfind/pathfind.h"
#include "monitoring/ravex/ravex.h"
#include "monitoring/trafegus/trafegus.h"

namespace {

// The load actions come with the trip sends of each service; until then the window says so.
void indisponivel(MonitoramentoViagens& monitoramento, const ServicoMonitoramento& servico) {
    monitoramento.exibirLog(
        QStringLiteral("Atenção, esta operação ainda não está disponível para %1.").arg(servico.nome()),
        CorLog::Vermelho);
}

} // namespace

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

const ServicoMonitoramento& servicoMonitoramento(QChar letra) {
    static const Ravex ravex;
    static const Pathfind pathfind;
    static const Trafegus trafegus;
    if (letra == u'X')
        return ravex;
    if (letra == u'P')
        return pathfind;
    return trafegus;
}
