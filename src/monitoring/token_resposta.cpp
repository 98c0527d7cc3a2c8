/*
 * Picks the access token out of a login answer, keeping apart "no token" and "a value that is not
 * text".
 */
#include "monitoring/token_resposta.h"

#include "monitoring/json_limitado.h"

std::optional<ValorToken> valorToken(const QByteArray& corpo, const QString& chave) {
    using Json = nlohmann::ordered_json;
    // Nested past the limit: no token (the log masks such an answer whole).
    const Json lido = leJsonLimitado(corpo);
    const std::string nome = chave.toStdString();
    if (!lido.is_object() || !lido.contains(nome) || lido[nome].is_null())
        return std::nullopt;
    const Json& valor = lido[nome];
    ValorToken token;
    // Recorded before conversion: a number 12345 also comes back as the text "12345", and this
    // flag tells them apart.
    token.texto = valor.is_string();
    token.valor = (token.texto ? QString::fromStdString(valor.get<std::string>())
                               : QString::fromStdString(valor.dump()))
                      .trimmed();
    return token;
}
