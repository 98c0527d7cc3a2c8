#pragma once

#include <QString>

// A value for a record that must stay on one line (semicolon and grid-built files): every control
// character (line break, tab, ...) becomes a blank, so a value typed with a line break in the ERP
// cannot split its record in two. Nothing else changes: no trimming, no padding.
QString TextoUmaLinha(const QString& texto);
