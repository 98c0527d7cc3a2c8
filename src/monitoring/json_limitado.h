#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>

// The services' answers nest a few levels; what nests far deeper is no answer, and copying, printing
// or searching it would take a stack frame per level.
constexpr int LimiteAninhamentoJson = 64;

// The text as JSON; discarded when it is not JSON or nests past the limit (`fundoDemais`, when
// given, tells the second case).
nlohmann::ordered_json leJsonLimitado(const QByteArray& bytes, bool* fundoDemais = nullptr);

// For a reader whose failure is an exception: the parser's own error when the text is not JSON, a
// std::runtime_error when it nests past the limit.
nlohmann::ordered_json leJsonLimitadoOuLanca(const std::string& texto);
