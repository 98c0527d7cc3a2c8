#pragma once

#include "servico_simulado.h"

// Ravex 2.0 for the demo: login, master data, orders and vehicles, answering as the service does.
ServicoSimulado ravexSimulado();
