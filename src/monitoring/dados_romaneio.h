#pragma once

#include "platform/database.h"

// The load the monitoring window works on, one row per order (Q_Romaneio): its vehicle, driver,
// monitoring state and route ids.
db::Result Q_Romaneio(db::Database& database, double codigoEmpresa, double sequencialRomaneio);
