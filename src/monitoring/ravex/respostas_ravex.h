#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// What the route retrieval reads from Ravex's answers, apart from what it writes.
namespace ravex {

using JsonOrdenado = nlohmann::ordered_json;

// The list under "data" of an answer; throws when the answer is not JSON, has no "data", or
// `naoLista` when "data" is no list.
JsonOrdenado dadosDaResposta(const QString& resposta, const char* naoLista);

// A JSON value as the service wrote it: strings without quotes, numbers as written, nothing for
// null or a missing key; throws on an object or a list.
QString textoJson(const JsonOrdenado& objeto, const char* chave);

// A number in the workstation's format; throws "<campo> inválido" otherwise.
double numeroDaEstacao(const QString& texto, const char* campo);

// The route's id; throws "id da rota inválido" unless it fits an id.
double idDaRota(const JsonOrdenado& rota);

// The plate of a route's vehicle, empty when it has none.
QString placaDaRota(const JsonOrdenado& rota);

// The route's adjusted distance in km.
double kmDaRota(const JsonOrdenado& rota);

// One item of a route's order list: the order and, when given, its loading order.
struct PedidoDaRota {
    double pedido = 0;
    std::optional<double> ordem;
};
PedidoDaRota pedidoDaRota(const JsonOrdenado& item);

} // namespace ravex
