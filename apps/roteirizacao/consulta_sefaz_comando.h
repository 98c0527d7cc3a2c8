#pragma once

#include "platform/database.h"
#include "platform/progress.h"

// The tax-registration check "&Gerar" runs on the pending list before the export: when some ticked
// order needs it, the check runs and its rows go to standard output as the window lists them;
// orders of blocked clients lose their tick in `linhas`.
void executaConsultaClienteSefaz(db::Database& database, db::Result& linhas, Progress& progresso);
