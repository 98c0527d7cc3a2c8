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

    // The service's checks of the load before an action (actionButton), once the frame found the
    // company's API row (`apiParametrizada`) or refused for the lack of it; `status` is the load's
    // status_monitoramento. Each failed check is refused (recusaAcao); false when any was.
    virtual bool ValidaRomaneio(MonitoramentoViagens&, int /*status*/, bool /*apiParametrizada*/) const {
        return true;
    }
    // The integration log's mensagem_retorno is the member's own word (vMsgRetorno), not the answer.
    virtual bool mensagemRetornoDosMembros() const { return false; }

    // The load actions of the window's operation panel ("Envia", "Resolve", "Cancela").
    virtual void OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoResolve(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    // "Cancelar Rotas": the routing return vidRetornoRoteirizador cancelled at the service.
    virtual void OperacaoRoteirizadorCancelaRotas(MonitoramentoViagens& monitoramento, double AIdAPI) const;

    // The console's actions: its ticked orders sent, one vehicle sent (vCodigoEquipamento), the routes
    // the service computed retrieved as loads. A service that offers none says so and sends nothing.
    virtual void OperacaoEnviaPedido(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoEnviaCarga(MonitoramentoViagens& monitoramento, double AIdAPI) const;
    virtual void OperacaoRoteirizadorRetorno(MonitoramentoViagens& monitoramento, double AIdAPI) const;
};
