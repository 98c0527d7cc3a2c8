#pragma once

#include <QString>

// Reading the NF-e manager's registration answer as text, the way the service's answers are read
// everywhere in the ERP: by the first occurrence of a tag, not by an XML parser (the service
// sometimes answers plain text with an error in it).

// The text between the first "<tag>" and the first "</tag>"; empty when either is missing.
QString GetValueTag(const QString& tag, const QString& xml);
// Whether `procura` occurs in `texto` (case matters).
bool FindString(const QString& procura, const QString& texto);
// Only the characters 0 to 9 of the text.
QString SoNumeros(const QString& texto);
// HTML character references decoded: "&amp;", "&#231;", "&#xE7;", "&ccedil;"... An unknown or
// unterminated reference stays as it was.
QString decodificaEntidadesHtml(const QString& texto);
