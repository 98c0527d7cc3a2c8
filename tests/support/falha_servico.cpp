/*
 * Plays the failures of an outside service on a response that a fake's handler is about to send. A
 * refused connection cannot be played from inside a handler, so a test gets it by using the closed
 * port as the service's address. The other failures change the status, the body or the moment the
 * answer ends, and the two that could last forever watch the fake server's stop flag.
 */
#include "support/falha_servico.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

const std::vector<FalhaServico>& falhasServico() {
    static const std::vector<FalhaServico> todas{FalhaServico::ConexaoRecusada, FalhaServico::SemResposta,
                                                 FalhaServico::CorteNoCorpo,    FalhaServico::Erro500Html,
                                                 FalhaServico::CorpoTruncado,   FalhaServico::TiposErrados,
                                                 FalhaServico::CorpoSemFim};
    return todas;
}

std::string nomeFalha(FalhaServico falha) {
    switch (falha) {
    case FalhaServico::ConexaoRecusada:
        return "ConexaoRecusada";
    case FalhaServico::SemResposta:
        return "SemResposta";
    case FalhaServico::CorteNoCorpo:
        return "CorteNoCorpo";
    case FalhaServico::Erro500Html:
        return "Erro500Html";
    case FalhaServico::CorpoTruncado:
        return "CorpoTruncado";
    case FalhaServico::TiposErrados:
        return "TiposErrados";
    case FalhaServico::CorpoSemFim:
        return "CorpoSemFim";
    }
    // Reached when the value is none of the enumerators, such as an integer cast to the type.
    return "?";
}

int portaFechada() {
    // A port the system hands out, bound without listening and then let go.
    const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system to choose a free one; getsockname then writes the
    // chosen port into this same structure.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    const bool ok = soquete >= 0 && ::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), tamanho) == 0 &&
                    ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0;
    // Closed before the check below, so a failed bind does not leak the descriptor when the
    // exception leaves.
    if (soquete >= 0)
        ::close(soquete);
    if (!ok)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(endereco.sin_port);
}

void jogaFalha(FalhaServico falha, const FakeHttpServer& servidor, httplib::Response& res,
               const std::string& correta, const std::string& tiposErrados, const std::string& tipo,
               int status) {
    // Set first, so the failures that touch the body alone keep it; the HTML error replaces it
    // with 500.
    res.status = status;
    switch (falha) {
    case FalhaServico::ConexaoRecusada:
        throw std::logic_error("a refused connection is played by the address");
    case FalhaServico::SemResposta:
        while (!servidor.parando())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    case FalhaServico::CorteNoCorpo: {
        // The whole length announced, half of it sent, then the connection closed.
        const std::string metade = correta.substr(0, correta.size() / 2);
        // The provider runs after this function has returned, hence the copy of the half. For a
        // 100-byte answer the header announces 100, the first call writes 50, and returning false
        // makes the library drop the connection.
        res.set_content_provider(correta.size(), tipo,
                                 [metade](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0)
                                         sink.write(metade.data(), metade.size());
                                     return false;
                                 });
        return;
    }
    case FalhaServico::Erro500Html:
        res.status = 500;
        res.set_content("<!DOCTYPE html><html><head><title>500 - Internal Server Error</title></head>"
                        "<body><h1>Server Error</h1><p>The page cannot be displayed.</p></body></html>",
                        "text/html");
        return;
    case FalhaServico::CorpoTruncado:
        res.set_content(correta.substr(0, correta.size() / 2), tipo);
        return;
    case FalhaServico::TiposErrados:
        res.set_content(tiposErrados, tipo);
        return;
    case FalhaServico::CorpoSemFim: {
        // Chunks of the answer's own first bytes, until the client goes away.
        auto bloco = std::make_shared<std::string>();
        while (bloco->size() < 1024 * 1024)
            *bloco += correta.empty() ? std::string(" ") : correta.substr(0, correta.size() / 2);
        // The shared pointer keeps the block alive after the handler returns, without copying a
        // megabyte along with the lambda. The body ends when a write fails or the server begins to
        // stop.
        res.set_chunked_content_provider(tipo, [bloco, &servidor](size_t, httplib::DataSink& sink) {
            return !servidor.parando() && sink.write(bloco->data(), bloco->size());
        });
        return;
    }
    }
}
