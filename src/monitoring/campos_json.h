#pragma once

#include <QString>
#include <QStringList>

// The first value under `value` anywhere in an answer of a monitoring service: pairs are searched in
// document order, depth first (an object is searched where it stands, an array through its first
// element); names match trimmed and ignoring case. Objects and arrays are never returned themselves;
// strings come without quotes, numbers and booleans as written. Empty when the text is not a JSON
// object or holds no such key.
QString getCamposJsonString(const QString& json, const QString& value);

// `texto` with every occurrence of each non-empty secret replaced by asterisks, so that a password or
// token echoed by a service never reaches a log.
QString mascaraSegredos(QString texto, const QStringList& segredos);
