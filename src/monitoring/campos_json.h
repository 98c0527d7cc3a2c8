#pragma once

#include <QString>
#include <QStringList>

// The first value under `value` anywhere in an answer of a monitoring service: pairs are searched in
// document order, depth first (an object is searched where it stands, an array through its first
// element); names match trimmed and ignoring case. Objects and arrays are never returned themselves;
// strings come without quotes, numbers and booleans as written. Empty when the text is not a JSON
// object, nests deeper than any answer does, or holds no such key.
QString getCamposJsonString(const QString& json, const QString& value);

// The shortest secret masked wherever it shows in a text: a shorter one ("0", "1") also stands in
// ordinary values, which masking would garble and so give away.
constexpr int tamanhoMinimoSegredoMascarado = 8;

// `texto` with every occurrence of each secret of at least tamanhoMinimoSegredoMascarado characters
// replaced by asterisks, as written and as JSON or a URL escape it, so that a password or token
// echoed by a service never reaches a log. Shorter secrets are left to mascaraCamposSecretos.
QString mascaraSegredos(QString texto, const QStringList& segredos);

// A JSON text with the value of every pair named in `chaves` (at any depth, names ignoring case)
// replaced by asterisks, whatever its kind; a text that is not JSON comes back unchanged, and one
// nested too deep to walk comes back as asterisks only.
QString mascaraCamposSecretos(const QString& json, const QStringList& chaves);
