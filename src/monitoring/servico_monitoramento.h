#pragma once

#include "platform/http_client.h"

#include <QString>
#include <optional>

struct RecursoIntegracao;
class MonitoramentoViagens;

// The login request of a service that works with an access token.
struct PedidoToken {
    http::Request pedido;
    QString chaveToken; // the key of the token in the answer
    QString corpoLog;   // the body as the integration log may keep it (no secret in it)
};

// One trip-monitoring service (LAYOUT_INTEGRACAO of the sales parameters): how it authenticates and
// what its load actions do. The request frame and the log are shared (MonitoramentoViagens).
class ServicoMonitoramento {
public:
    virtual ~ServicoMonitoramento() = default;

    virtual QChar letra() const = 0;
    virtual QString nome() const = 0;
    // The column of NORAX_VEN.PARAMETROS that holds the id of the service's API row.
    virtual QString colunaIdApi() const = 0;

    // The login request for a token, or nothing when every request carries basic authentication.
    virtual std::optional<PedidoToken> pedidoToken(const RecursoIntegracao& login) const = 0;

    // The load actions of the window's operation panel ("Envia", "Resolve", "Cancela").
    virtual void OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoResolve(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    // "Cancelar Rotas": the routing return vidRetornoRoteirizador cancelled at the service.
    virtual void OperacaoRoteirizadorCancelaRotas(MonitoramentoViagens& monitoramento, double AIdAPI) const;
};

// The service of a letter ("P", "T", "X"); any other letter authenticates as Trafegus does.
const ServicoMonitoramento& servicoMonitoramento(QChar letra);
