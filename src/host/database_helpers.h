#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Small lookups every window makes; each is one round trip, nothing is cached.

QDateTime DataHoraServidor(db::Database& database);
// The session's current company, as the host set it.
QVariant EmpresaCorrente(db::Database& database);
// Upper-case company name; "<Todas>" for 0 or less without asking the server.
QString NomeEmpresa(db::Database& database, double codigo);
QString UsuarioBanco(db::Database& database);
qlonglong CodigoUsuarioBanco(db::Database& database);
// One column of the system configuration, or null. `coluna` is the program's own constant.
QVariant ConfigSistema(db::Database& database, const QString& coluna);
// The first column of the first matching row, or null. Table, column and filter are the program's
// own constants; `valor` is always bound as a parameter.
QVariant BuscaValor(db::Database& database, const QString& tabela, const QString& campo,
                    const QString& campoChave, const QString& filtro, const QVariant& valor);
// Throws "Sequence <nome> não existe!" whatever went wrong.
double ProximoSequencial(db::Database& database, const QString& nome);
// The host's connection parameters ("name=value" lines); the rows are consumed.
QString ParametrosSessaoBDE(db::Database& database);
