#pragma once

#include "support/fake_http_server.h"
#include "support/falha_servico.h"

#include <QString>
#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A Ravex service on 127.0.0.1 for the tests: a password-grant login at "/token" and every other
// route behind a bearer token it issued. It records each request and answers as Ravex does, with
// ids per kind of record, unless a test scripts another answer for a path. Routes: an empty list unless
// scripted ("/rotas", "/roteiro/ID/pedidos"); trips: a trip sent is found by its identificador later;
// every PUT (a cancellation) succeeds.
class RavexFalso {
public:
    struct Requisicao {
        std::string method, path, target, body; // path decoded, target as sent
        httplib::Headers headers;
        std::string header(const char* nome) const;
    };
    struct Roteiro {
        Roteiro(int s = 200, std::string b = {}, int atraso = 0, std::string destino = {})
            : status(s), body(std::move(b)), atrasoSegundos(atraso), redireciona(std::move(destino)) {}
        // `falha` played in place of `b`, the right answer.
        Roteiro(FalhaServico f, std::string b)
            : status(200), body(std::move(b)), atrasoSegundos(0), falha(f) {}
        int status;
        std::string body;
        int atrasoSegundos;
        std::string redireciona; // Location of a 302
        std::optional<FalhaServico> falha;
    };

    RavexFalso(std::string usuario, std::string senha);

    QString url() const;
    std::vector<Requisicao> recebidas() const;
    // Requests other than the login.
    std::vector<Requisicao> chamadas() const;
    int tokensEmitidos() const;
    std::string ultimoToken() const;
    // Tokens issued so far stop working (the service restarted).
    void expiraTokens();
    // Ravex knows this carrier document under `id`.
    void conheceTransportadora(const std::string& cnpj, long id);
    // From now on the requests whose path starts with `prefixo` get this answer instead (a prefix
    // with a "?" is matched against the path with its query, as sent).
    void roteiro(const std::string& prefixo, Roteiro resposta);
    // The next POST to exactly `caminho` is carried out as usual (a trip is stored), and its answer
    // held for `segundos`, past the client's time-out.
    void gravaEDemora(const std::string& caminho, int segundos);

private:
    void atende(const httplib::Request& req, httplib::Response& res);
    void responde(const httplib::Request& req, httplib::Response& res);

    FakeHttpServer servidor_;
    std::string usuario_, senha_;
    mutable std::mutex mutex_;
    std::vector<Requisicao> recebidas_;
    std::vector<std::string> tokensValidos_;
    int tokens_ = 0;
    std::map<std::string, long> transportadoras_;
    std::map<std::string, int> contadores_;
    std::vector<std::pair<std::string, Roteiro>> roteiros_;
    std::map<std::string, long> viagens_; // trips sent, by their identificador
    std::map<std::string, int> demoras_;  // POST path -> seconds, once
};
