/*
 * Turns the text of a route answer into typed values. dadosDaResposta parses the answer and takes
 * out its list; the other functions each read one element of it, with textoJson fetching the text
 * and numeroDaEstacao converting it. A required value that is missing or malformed ends in an
 * exception rather than a default.
 */
#include "monitoring/ravex/respostas_ravex.h"

#include "monitoring/campos_json.h"
#include "monitoring/json_limitado.h"
#include "monitoring/valores_corpo.h"
#include "platform/format_settings.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace ravex {

JsonOrdenado dadosDaResposta(const QString& resposta, const char* naoLista) {
    JsonOrdenado lido = leJsonLimitadoOuLanca(resposta.toStdString());
    // at() throws when "data" is missing or the answer is no object, so what remains to check is
    // that it is a list.
    JsonOrdenado dados = std::move(lido.at("data"));
    if (!dados.is_array())
        throw std::runtime_error(naoLista);
    return dados;
}

QString textoJson(const JsonOrdenado& objeto, const char* chave) {
    if (!objeto.is_object() || !objeto.contains(chave) || objeto[chave].is_null())
        return {};
    const JsonOrdenado& valor = objeto[chave];
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    if (valor.is_object() || valor.is_array())
        throw std::runtime_error(std::string("valor inesperado em ") + chave);
    return QString::fromStdString(valor.dump());
}

double numeroDaEstacao(const QString& texto, const char* campo) {
    // A thousands separator is no decimal point in disguise.
    QLocale local = formato::locale();
    // With a decimal comma, "1.234" is refused instead of being read as 1234.
    local.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valor = local.toDouble(texto.trimmed(), &ok);
    // Qt reads "nan" and "inf" as numbers.
    if (!ok || !std::isfinite(valor))
        throw std::runtime_error(
            QStringLiteral("%1 inválido: \"%2\"").arg(QString::fromLatin1(campo), texto).toStdString());
    return valor;
}

double idDaRota(const JsonOrdenado& rota) {
    const QString texto = textoJson(rota, "id");
    const double id = numeroDaEstacao(texto, "id da rota");
    if (!valores::cabeComoId(id))
        throw std::runtime_error(QStringLiteral("id da rota inválido: \"%1\"").arg(texto).toStdString());
    return id;
}

QString placaDaRota(const JsonOrdenado& rota) {
    return getCamposJsonString(
        QString::fromStdString(rota.contains("veiculo") ? rota["veiculo"].dump() : std::string("{}")),
        QStringLiteral("Placa"));
}

double kmDaRota(const JsonOrdenado& rota) {
    // Metres to kilometres: 12500 gives 12.5. A missing distance reads as empty text, which
    // numeroDaEstacao refuses.
    return numeroDaEstacao(textoJson(rota, "distanciaAjustadaemMetros"), "distanciaAjustadaemMetros") / 1000;
}

PedidoDaRota pedidoDaRota(const JsonOrdenado& item) {
    const JsonOrdenado& pedidoJson = item.at("pedido");
    PedidoDaRota lido;
    lido.pedido = numeroDaEstacao(textoJson(pedidoJson, "numero"), "numero do pedido");
    // Missing or null leaves ordem unset, so the caller can tell it from a loading order of 0.
    const QString textoOrdem = textoJson(pedidoJson, "ordemCarregamento");
    if (!textoOrdem.isEmpty())
        lido.ordem = numeroDaEstacao(textoOrdem, "ordemCarregamento");
    return lido;
}

} // namespace ravex
