/*
 * Builds the Pathfind login request from the login resource's address and credentials, with a
 * masked copy of its JSON for the log.
 */
#include "monitoring/pathfind.h"

#include "monitoring/parametros_integracao.h"

#include <nlohmann/json.hpp>

std::optional<PedidoToken> Pathfind::pedidoToken(const RecursoIntegracao& login) const {
    nlohmann::ordered_json corpo;
    corpo["operationCode"] = login.operador.toStdString();
    corpo["userCode"] = login.usuario.toStdString();
    corpo["uuid"] = login.senha.toStdString();
    PedidoToken token;
    token.pedido.method = "POST";
    token.pedido.url = login.recurso;
    token.pedido.contentType = "application/json";
    token.pedido.body = QByteArray::fromStdString(corpo.dump());
    token.chaveToken = QStringLiteral("token");
    // The body was serialized above, so the mask reaches only the log; set earlier, it would be
    // sent as the credential.
    corpo["uuid"] = "*****";
    token.corpoLog = QString::fromStdString(corpo.dump());
    return token;
}
