#pragma once

#include "platform/database.h"

#include <QString>

// The next free name for a remittance file of today (the server's date) in `diretorio`, which is
// created with its parents: <diretorio>/<base>-dd-mm-yyyy.txt, then _1, _2, ... before ".txt".
// Throws std::runtime_error when the directory cannot be created.
QString NomeArquivoRemessa(db::Database& database, const QString& diretorio, const QString& base);
