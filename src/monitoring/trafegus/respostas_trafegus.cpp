#include "monitoring/trafegus/respostas_trafegus.h"

#include "monitoring/campos_json.h"

#include <QByteArray>

namespace trafegus {

JsonOrdenado lido(const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    const JsonOrdenado json =
        JsonOrdenado::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return json.is_object() ? json : JsonOrdenado::object();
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
    while ((valor.is_array() || valor.is_object()) && !valor.empty())
        valor = valor.begin().value();
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    return valor.is_null() || valor.empty() ? QString() : QString::fromStdString(valor.dump());
}

bool ehJson(const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    return !JsonOrdenado::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false)
                .is_discarded();
}

std::optional<QString> viagemInserida(const QString& resposta) {
    const QString codViagem = getCamposJsonString(resposta, QStringLiteral("cod_viagem"));
    bool numerico = false;
    codViagem.toDouble(&numerico);
    if (!numerico)
        return std::nullopt;
    return codViagem;
}

} // namespace trafegus
