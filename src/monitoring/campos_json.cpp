/*
 * Looks up single values in JSON answers and masks secrets in text. getCamposJsonString searches
 * the parsed tree by name. For masking there are two ways: mascaraSegredos replaces known secret
 * values in any text, while mascaraCamposSecretos parses the text and replaces values by their
 * key, which also covers secrets too short for the first. The ordered JSON type keeps pairs in
 * document order, so the first match is the first one written.
 */
#include "monitoring/campos_json.h"

#include "monitoring/json_limitado.h"

#include <QUrl>
#include <algorithm>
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

// Searching {"a":[{"id":7},{"id":8}],"id":9} for "ID" gives "7": the array under "a" comes first
// and only its first element is entered. An array that starts with a plain value or another array
// yields nothing.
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
            // An empty or null match ends the search in this object, but the enclosing one takes
            // the empty text as not found and goes on with its next pair.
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
    const Json raiz = leJsonLimitado(ascii);
    if (raiz.is_discarded() || !raiz.is_object())
        return {};
    return procura(raiz, value.trimmed());
}

QString mascaraSegredos(QString texto, const QStringList& segredos) {
    const QString mascara = QStringLiteral("*****");
    for (const QString& segredo : segredos) {
        if (segredo.size() < tamanhoMinimoSegredoMascarado)
            continue;
        const std::string emJson =
            Json(segredo.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
        // dump() wraps the text in quotes; dropping the first and last character leaves only the
        // escaped content, so ab"cdefg becomes ab\"cdefg.
        const QString escapado = QString::fromStdString(emJson.substr(1, emJson.size() - 2));
        QString barraEscapada = escapado;
        // dump() leaves a slash as it is, while other JSON writers may put a backslash before it.
        barraEscapada.replace(u'/', QStringLiteral("\\/"));
        const QString naUrl = QString::fromLatin1(QUrl::toPercentEncoding(segredo));
        // Longer forms first, so a shorter one never leaves a piece of a longer one behind.
        for (const QString& forma : {barraEscapada, escapado, naUrl, segredo})
            texto.replace(forma, mascara);
    }
    return texto;
}

namespace {

void mascaraCampos(Json& valor, const QStringList& chaves) {
    if (valor.is_object()) {
        for (auto it = valor.begin(); it != valor.end(); ++it) {
            const QString nome = QString::fromStdString(it.key()).trimmed();
            const bool secreto = std::any_of(chaves.begin(), chaves.end(), [&](const QString& chave) {
                return nome.compare(chave, Qt::CaseInsensitive) == 0;
            });
            // A null stays null, as it holds nothing to hide; a secret object or array is replaced
            // whole, without being entered.
            if (secreto && !it.value().is_null())
                it.value() = "*****";
            else
                mascaraCampos(it.value(), chaves);
        }
    } else if (valor.is_array()) {
        for (Json& elemento : valor)
            mascaraCampos(elemento, chaves);
    }
}

} // namespace

QString mascaraCamposSecretos(const QString& json, const QStringList& chaves) {
    const QByteArray bytes = json.toUtf8();
    bool fundoDemais = false;
    Json lido = leJsonLimitado(bytes, &fundoDemais);
    // What cannot be walked cannot be shown with its secrets masked.
    if (fundoDemais)
        return QStringLiteral("*****");
    if (lido.is_discarded() || !(lido.is_object() || lido.is_array()))
        return json;
    mascaraCampos(lido, chaves);
    // The text is written anew on one line, so the spacing of the original is not kept.
    return QString::fromStdString(lido.dump(-1, ' ', false, Json::error_handler_t::replace));
}
