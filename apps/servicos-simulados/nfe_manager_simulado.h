#pragma once

#include "servico_simulado.h"

// The NF-e manager ("Manager eDoc") of the demo: answers the registration query with documents
// shaped like the SEFAZ answer, for the demo's clients.
ServicoSimulado nfeManagerSimulado();

namespace httplib {
class Server;
}
// Its routes, for a server of the caller's own (tests serve them on a free port).
void montaNfeManagerSimulado(httplib::Server& servidor);
