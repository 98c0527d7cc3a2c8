#include "monitoring/ravex.h"

#include "monitoring/parametros_integracao.h"

std::optional<PedidoToken> Ravex::pedidoToken(const RecursoIntegracao& login) const {
    PedidoToken token;
    token.pedido.method = "POST";
    token.pedido.url = login.recurso;
    token.pedido.contentType = "application/x-www-form-urlencoded";
    token.pedido.body = "password=" + http::urlEncode(login.senha) +
                        "&username=" + http::urlEncode(login.usuario) + "&grant_type=password";
    token.chaveToken = QStringLiteral("access_token");
    // The form parameters are no JSON: the log keeps an empty object.
    token.corpoLog = QStringLiteral("{}");
    return token;
}
