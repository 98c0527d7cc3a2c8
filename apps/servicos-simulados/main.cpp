// The demo's fake outside services: each serves on its own 127.0.0.1 port until the process is
// stopped. `./run console` starts it beside the demo database.
#include "servico_simulado.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

int main() {
    // The signals that end the run are taken by the main thread alone, outside any handler.
    sigset_t fim;
    sigemptyset(&fim);
    sigaddset(&fim, SIGTERM);
    sigaddset(&fim, SIGINT);
    pthread_sigmask(SIG_BLOCK, &fim, nullptr);

    std::vector<std::unique_ptr<httplib::Server>> servidores;
    for (const ServicoSimulado& servico : servicosSimulados()) {
        auto servidor = std::make_unique<httplib::Server>();
        servico.monta(*servidor);
        if (!servidor->bind_to_port("127.0.0.1", servico.porta)) {
            std::fprintf(stderr, "servicos-simulados: a porta %d (%s) está ocupada\n", servico.porta,
                         servico.nome);
            return 1;
        }
        std::fprintf(stderr, "servicos-simulados: %s em http://127.0.0.1:%d\n", servico.nome, servico.porta);
        servidores.push_back(std::move(servidor));
    }
    std::vector<std::thread> threads;
    for (auto& s : servidores)
        threads.emplace_back([&s] { s->listen_after_bind(); });
    int sinal = 0;
    sigwait(&fim, &sinal);
    for (auto& s : servidores)
        s->stop();
    for (auto& t : threads)
        t.join();
    return 0;
}
