#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// How the monitoring services' bodies and answers carry database values.
namespace valores {

// A value as a body carries it: null as the empty text, numbers in the workstation's format.
QString texto(const QVariant& valor);
// The same with the decimal comma turned into a point.
QString ponto(const QVariant& valor);
// A date-time as ISO 8601 with milliseconds and a trailing Z, the local value unchanged.
QString iso8601(const QVariant& valor);
// Whether a number can be kept as an id: whole and within the id columns' 15 digits.
bool cabeComoId(double numero);
// An id an answer gives: a number that fits an id, or nothing.
std::optional<double> idDaResposta(const QString& texto);

} // namespace valores
