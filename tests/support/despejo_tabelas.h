#pragma once

#include "platform/database.h"

#include <QString>

// Every row of each table an import writes (loads, returns, links, inconsistencies, orders, clients'
// and delivery places' coordinates, fleet expenses, the service pointers and log, the session key
// lists), each row as PostgreSQL writes it as text, in a fixed order: two dumps are equal when
// the tables hold the same rows. Sequences are left out.
QString despejoTabelasImportacao(db::Database& database);
