#pragma once

#include <QString>

struct pg_conn;

// What the three exports do; the C entry points only forward here.
namespace modulo {

// Load time: the module-wide objects, once a QApplication exists.
void carrega();
// The same with the host executable's folder, where the grid translation file is looked for.
void carrega(const QString& pastaExecutavel);
void DBSync(pg_conn* handle);
void abreConsole(bool modal);
void LibExit();

} // namespace modulo
