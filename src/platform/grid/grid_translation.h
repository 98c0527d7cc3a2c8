#pragma once

#include <QString>

// The grid component's own captions ("Filtro", "Agrupar", ...) in the language picked from an
// optional translation file. The file is an INI file with one section per language; each key is a
// caption's id and its value the caption.
namespace gridTranslation {

// Loads the language at `index` (0-based; an index past the file's languages takes the last one).
// Throws std::runtime_error when the file exists but cannot be read.
void load(const QString& path, int index);
void clear();
bool active();
// The translated caption for `id`, or `fallback` (the built-in text).
QString caption(const QString& id, const QString& fallback);

} // namespace gridTranslation
