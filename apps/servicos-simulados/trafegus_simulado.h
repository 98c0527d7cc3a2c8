#pragma once

#include "servico_simulado.h"

// Trafegus for the demo: vehicles, drivers, assistants and carriers searched and registered, trips
// inserted, made effective and cancelled, behind basic authentication and the application header.
ServicoSimulado trafegusSimulado();
