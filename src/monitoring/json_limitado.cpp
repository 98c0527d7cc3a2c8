/*
 * Parses JSON text while refusing deep nesting during the parse itself, so the too deep tree is
 * never built. Both public readers share one parse routine and differ in how they report failure:
 * a discarded value or an exception.
 */
#include "monitoring/json_limitado.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

struct AninhamentoExcessivo {};

Json le(const char* inicio, const char* fim, bool excecoes) {
    const Json::parser_callback_t limite = [](int profundidade, Json::parse_event_t evento, Json&) {
        // The outermost container arrives with depth 0, so 64 nested levels pass and opening the
        // 65th throws, even when `excecoes` is false.
        if ((evento == Json::parse_event_t::object_start || evento == Json::parse_event_t::array_start) &&
            profundidade >= LimiteAninhamentoJson)
            throw AninhamentoExcessivo{};
        return true;
    };
    return Json::parse(inicio, fim, limite, excecoes);
}

} // namespace

nlohmann::ordered_json leJsonLimitado(const QByteArray& bytes, bool* fundoDemais) {
    try {
        return le(bytes.constData(), bytes.constData() + bytes.size(), false);
    } catch (const AninhamentoExcessivo&) {
        if (fundoDemais)
            *fundoDemais = true;
        return Json(Json::value_t::discarded);
    }
}

nlohmann::ordered_json leJsonLimitadoOuLanca(const std::string& texto) {
    try {
        return le(texto.data(), texto.data() + texto.size(), true);
    } catch (const AninhamentoExcessivo&) {
        throw std::runtime_error("JSON aninhado além de " + std::to_string(LimiteAninhamentoJson) +
                                 " níveis");
    }
}
