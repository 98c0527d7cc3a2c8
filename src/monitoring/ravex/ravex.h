#pragma once

#include "monitoring/servico_monitoramento.h"

// Ravex: routing and trip tracking. OAuth2 password grant; every call carries the bearer token.
class Ravex : public ServicoMonitoramento {
public:
    QChar letra() const override { return u'X'; }
    QString nome() const override { return QStringLiteral("Ravex"); }
    QString colunaIdApi() const override { return QStringLiteral("id_api_ravex"); }
    std::optional<PedidoToken> pedidoToken(const RecursoIntegracao& login) const override;

    // The load's invoiced trip with its deliveries, invoices and items; Resolve has nothing to retry.
    void OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoResolve(MonitoramentoViagens&, double) const override {}
    void OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoRoteirizadorCancelaRotas(MonitoramentoViagens& monitoramento, double AIdAPI) const override;

    // The console's Ravex 2.0 actions.
    void OperacaoEnviaPedido(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoEnviaCarga(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoRoteirizadorRetorno(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
};
