#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// Reading the Visilog route service's answer: a JSON list of routes, each with its list of orders.
// Every failure throws std::runtime_error saying where (`onde`) the answer broke.
namespace rotas_visilog {

// The parsed answer, discarded when it is not JSON; what nests deeper than any route list throws.
nlohmann::json leRespostaVisilog(const QString& arquivoJSon);

// The value under `nome`; throws when the object has none.
const nlohmann::json& chave(const nlohmann::json& objeto, const char* nome, const QString& onde);
// The same, refused when it is a list or an object.
const nlohmann::json& escalar(const nlohmann::json& objeto, const char* nome, const QString& onde);
// A simple value as text: null is empty, a string without quotes, anything else as written.
QString texto(const nlohmann::json& objeto, const char* nome, const QString& onde);
// A number, or a text holding one.
double numero(const nlohmann::json& objeto, const char* nome, const QString& onde);

} // namespace rotas_visilog
