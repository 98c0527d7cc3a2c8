#pragma once

#include "servico_simulado.h"

// Pathfind for the demo: a JSON login, the loading confirmation and the trip release of a route,
// done at the first query after it was asked for, and its reversal.
ServicoSimulado pathfindSimulado();
