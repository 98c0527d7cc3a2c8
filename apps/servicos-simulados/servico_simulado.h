#pragma once

#include <functional>
#include <vector>

namespace httplib {
class Server;
}

// One fake outside service of the demo: its routes, served on its own 127.0.0.1 port. The demo
// database's rows point at these ports, so a port changes here and in db/demo together.
struct ServicoSimulado {
    const char* nome;
    int porta;
    std::function<void(httplib::Server&)> monta;
};

// Every fake service the demo runs (servicos_simulados.cpp lists them).
std::vector<ServicoSimulado> servicosSimulados();
