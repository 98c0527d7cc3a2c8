#pragma once

#include "servico_simulado.h"

// The Visilog route web service (getRotasPer over SOAP 1.1): the routes Visilog would have computed
// for orders of the demo's Visilog company (3).
ServicoSimulado visilogSimulado();
