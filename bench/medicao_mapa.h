#pragma once

#include "medicoes.h"

// The route details map of a load of `esperado` stops with its drawn path (three bends between
// stops), from the stored polyline to a finished 1200 × 800 picture with the base layer, offscreen.
// No database: the stops are generated around São Paulo from a fixed seed. A small load is drawn
// first, untimed, as the window has painted before the user focuses a load.
ResultadoMedicao medeMapa300Paradas(const ContextoMedicao& contexto);
