#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// What the Trafegus searches, registrations and trip insertion read from the service's answers.
namespace trafegus {

using JsonOrdenado = nlohmann::ordered_json;

// The answer as a JSON object; an empty object when it is none.
JsonOrdenado lido(const QString& texto);

// The value under `chave` as JSON text; an array when it is missing.
QString jsonTexto(const JsonOrdenado& resposta, const char* chave);

// The first scalar under `chave`, through lists and objects: strings without quotes, other values
// as written, nothing when there is none.
QString primeiroValor(const JsonOrdenado& resposta, const char* chave);

bool ehJson(const QString& texto);

// The code of the entity a search or registration answer gives under `chave`: empty when there is
// none, nullopt when there is one that is not a whole number of up to 15 digits, which the column it
// goes to could not hold as it came.
std::optional<QString> codigoEntidade(const QString& resposta, const QString& chave);

// The code of the trip an insertion answer gives, when it is a number.
std::optional<QString> viagemInserida(const QString& resposta);

} // namespace trafegus
