#pragma once

#include "medicoes.h"

// The PathFind export's own statements for the batch, run bare through libpq (each result read and
// dropped), in the order the export sends them: the booking under the orders' lock, key 1 staged,
// the file queries, the order file's name on the booking, the commit. The harness undoes the
// booking before each run, as for the export.
ResultadoMedicao medeExportacaoPathfindSql(const ContextoMedicao& contexto);
// The same with the file queries as they were before they were reshaped.
ResultadoMedicao medeExportacaoPathfindSqlAntes(const ContextoMedicao& contexto);
