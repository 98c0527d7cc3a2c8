#pragma once

#include "platform/database.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Kill tests: a child process (a disabled test of this program) runs one import and is killed
// (SIGKILL) at a random moment of it, again and again; after each kill the database is checked for
// a partial import. The child prints MarcaInicio, flushed, just before the import starts.
inline constexpr const char* MarcaInicio = "IMPORTACAO-INICIO";

// How many kills a test runs: ROT_MORTES from the environment, 20 when unset (`ROT_MORTES=120
// ./run tests -R Interrompid` for a long run).
int quantidadeMortes();

struct Mortes {
    int interrompidas = 0; // killed before their end
    int completas = 0;     // ended before the kill came
};

// Runs `filtro` as a child `vezes` times. The first run goes uncut and gives how long an import
// lasts; each of the others is killed at a random moment of that span. After each run, once the
// child's database session (named `aplicacao`) is gone, `confere` checks the database and puts
// it back for the next run; it is told whether the child was killed.
Mortes mataAoAcaso(db::Database& observador, const QString& filtro, const QString& aplicacao,
                   const QProcessEnvironment& ambiente, int vezes,
                   const std::function<void(bool morto)>& confere);
