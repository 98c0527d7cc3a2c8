/*
 * Reads ids, messages and the trip code out of Trafegus answers. The functions tolerate odd input:
 * text that is no JSON object becomes an empty object, and a missing key an empty value, so the
 * callers decide what counts as failure. Optional results separate an unusable code from an absent
 * one.
 */
#include "monitoring/trafegus/respostas_trafegus.h"

#include "monitoring/campos_json.h"
#include "monitoring/json_limitado.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

namespace trafegus {

JsonOrdenado lido(const QString& texto) {
    JsonOrdenado json = leJsonLimitado(texto.toUtf8());
    return json.is_object() ? std::move(json) : JsonOrdenado::object();
}

QString jsonTexto(const JsonOrdenado& resposta, const char* chave) {
    if (!resposta.contains(chave))
        return QStringLiteral("[]");
    return QString::fromStdString(resposta[chave].dump());
}

QString primeiroValor(const JsonOrdenado& resposta, const char* chave) {
    if (!resposta.contains(chave))
        return {};
    JsonOrdenado valor = resposta[chave];
    // Goes down through first elements: {"error":[{"msg":"X"}]} gives the list, then the object,
    // then X. An empty list or object ends the loop and gives empty text.
    while ((valor.is_array() || valor.is_object()) && !valor.empty())
        valor = valor.begin().value();
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    return valor.is_null() || valor.empty() ? QString() : QString::fromStdString(valor.dump());
}

bool ehJson(const QString& texto) {
    // An answer nested past the limit is refused like one that is not JSON.
    return !leJsonLimitado(texto.toUtf8()).is_discarded();
}

std::optional<QString> codigoEntidade(const QString& resposta, const QString& chave) {
    const QString codigo = getCamposJsonString(resposta, chave);
    // Empty is returned as a value, not as nullopt: a search takes it as "not found" and goes on
    // to register.
    if (codigo.isEmpty())
        return codigo;
    if (codigo.size() > 15 ||
        !std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return codigo;
}

std::optional<QString> viagemInserida(const QString& resposta) {
    const QString codViagem = getCamposJsonString(resposta, QStringLiteral("cod_viagem"));
    bool numerico = false;
    const double valor = codViagem.toDouble(&numerico);
    // Qt reads "nan" and "inf" as numbers.
    if (!numerico || !std::isfinite(valor))
        return std::nullopt;
    return codViagem;
}

} // namespace trafegus
