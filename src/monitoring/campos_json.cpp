#include "monitoring/campos_json.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QString textoDoValor(const Json& valor) {
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    if (valor.is_null())
        return {};
    return QString::fromStdString(valor.dump());
}

QString procura(const Json& objeto, const QString& chave) {
    if (!objeto.is_object())
        return {};
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const Json& valor = it.value();
        QString achado;
        if (valor.is_object()) {
            achado = procura(valor, chave);
        } else if (valor.is_array()) {
            if (!valor.empty())
                achado = procura(valor.front(), chave);
        } else if (QString::fromStdString(it.key()).trimmed().compare(chave, Qt::CaseInsensitive) == 0) {
            return textoDoValor(valor);
        }
        if (!achado.isEmpty())
            return achado;
    }
    return {};
}

} // namespace

QString getCamposJsonString(const QString& json, const QString& value) {
    // Characters outside ASCII turn into "?" before parsing, as the answers were always read.
    QByteArray ascii;
    ascii.reserve(json.size());
    for (const QChar c : json)
        ascii.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    const Json raiz = Json::parse(ascii.constData(), ascii.constData() + ascii.size(), nullptr, false);
    if (raiz.is_discarded() || !raiz.is_object())
        return {};
    return procura(raiz, value.trimmed());
}

QString mascaraSegredos(QString texto, const QStringList& segredos) {
    for (const QString& segredo : segredos)
        if (!segredo.isEmpty())
            texto.replace(segredo, QStringLiteral("*****"));
    return texto;
}
