/*
 * Builds the form login from which Ravex issues its bearer token, and passes the console's actions
 * on to free functions that do the work. No state is kept here: the monitoring object and the API
 * id go straight through, and three of the actions also hand on letra().
 */
#include "monitoring/ravex/ravex.h"

#include "monitoring/parametros_integracao.h"
#include "monitoring/ravex/operacoes_console.h"
#include "monitoring/ravex/ravex_rotas.h"
#include "monitoring/ravex/ravex_viagem.h"

std::optional<PedidoToken> Ravex::pedidoToken(const RecursoIntegracao& login) const {
    PedidoToken token;
    token.pedido.method = "POST";
    token.pedido.url = login.recurso;
    token.pedido.contentType = "application/x-www-form-urlencoded";
    // Both values are URL-encoded, as a raw & or = would split the form: the password a&b travels
    // as a%26b.
    token.pedido.body = "password=" + http::urlEncode(login.senha) +
                        "&username=" + http::urlEncode(login.usuario) + "&grant_type=password";
    token.chaveToken = QStringLiteral("access_token");
    // The form parameters are no JSON: the log keeps an empty object.
    token.corpoLog = QStringLiteral("{}");
    return token;
}

void Ravex::OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    OperacaoEnviaRavex(monitoramento, AIdAPI);
}

void Ravex::OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    OperacaoCancelaRavex(monitoramento, AIdAPI);
}

void Ravex::OperacaoRoteirizadorCancelaRotas(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    OperacaoRoteirizadorCancelaRotasRavex(monitoramento, AIdAPI);
}

// The leading :: reaches the free function; without it the name would find this member itself.
void Ravex::OperacaoEnviaPedido(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    ::OperacaoEnviaPedido(monitoramento, letra(), AIdAPI);
}

void Ravex::OperacaoEnviaCarga(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    ::OperacaoEnviaCarga(monitoramento, letra(), AIdAPI);
}

void Ravex::OperacaoRoteirizadorRetorno(MonitoramentoViagens& monitoramento, double AIdAPI) const {
    ::OperacaoRoteirizadorRetorno(monitoramento, letra(), AIdAPI);
}
