/*
 * Imitates an HTTP service with password tokens, lookups and record creation, keeping its records
 * in memory. Requests arrive on the server's threads and pass through one entry point, which logs
 * them and looks for an answer scripted by the test; without one, the built-in behaviour checks
 * the token and replies by method and path. The test's thread reads and changes the same state, so
 * both sides take the mutex, and it is released before any delay or played failure.
 */
#include "support/ravex_falso.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

// Ids per kind of record, so a test reads which call gave which id.
long baseDoId(const std::string& caminho) {
    if (caminho.rfind("/grupo-referencia", 0) == 0)
        return 100;
    if (caminho.rfind("/ponto-referencia", 0) == 0)
        return 200;
    if (caminho.rfind("/produto", 0) == 0)
        return 300;
    // An item path starts like its parent's, so the segment decides: 500 for an item, 400 for the
    // rest.
    if (caminho.rfind("/pedido", 0) == 0)
        return caminho.find("/item") != std::string::npos ? 500 : 400;
    if (caminho.rfind("/viagem-faturada", 0) == 0) {
        // The deepest segment is tested first, because a nested path can hold the outer ones too:
        // one with /entrega, /nota-fiscal and /item gets 1300, not 1100.
        if (caminho.find("/item") != std::string::npos)
            return 1300;
        if (caminho.find("/nota-fiscal") != std::string::npos)
            return 1200;
        if (caminho.find("/entrega") != std::string::npos)
            return 1100;
        return 800;
    }
    if (caminho.rfind("/tipo-veiculo", 0) == 0)
        return 600;
    if (caminho.rfind("/veiculo", 0) == 0)
        return 700;
    return 900;
}

std::string decodifica(const std::string& texto) {
    // With false, a plus sign stays a plus sign and percent escapes alone are decoded:
    // "Belo%20Horizonte" becomes "Belo Horizonte".
    return httplib::detail::decode_url(texto, false);
}

} // namespace

std::string RavexFalso::Requisicao::header(const char* nome) const {
    auto it = headers.find(nome);
    // The placeholder lets a test tell a header that was not sent from one sent empty.
    return it == headers.end() ? std::string("(ausente)") : it->second;
}

RavexFalso::RavexFalso(std::string usuario, std::string senha)
    : usuario_(std::move(usuario)), senha_(std::move(senha)) {
    auto trata = [this](const httplib::Request& req, httplib::Response& res) { atende(req, res); };
    servidor_.get(".*", trata);
    servidor_.post(".*", trata);
    // PUT is mounted on the underlying server because the wrapper offers GET and POST only. All
    // three go to the same handler, and the server starts last so no request can arrive before its
    // route exists.
    servidor_.server().Put(".*", trata);
    servidor_.start();
}

QString RavexFalso::url() const {
    return servidor_.url();
}

std::vector<RavexFalso::Requisicao> RavexFalso::recebidas() const {
    std::lock_guard lock(mutex_);
    return recebidas_;
}

std::vector<RavexFalso::Requisicao> RavexFalso::chamadas() const {
    // Filters a copy, so the full record stays intact and the mutex is not held meanwhile.
    std::vector<Requisicao> todas = recebidas();
    std::erase_if(todas, [](const Requisicao& r) { return r.path == "/token"; });
    return todas;
}

int RavexFalso::tokensEmitidos() const {
    std::lock_guard lock(mutex_);
    // Counts every token issued so far, including those expired since.
    return tokens_;
}

std::string RavexFalso::ultimoToken() const {
    std::lock_guard lock(mutex_);
    return tokensValidos_.empty() ? std::string() : tokensValidos_.back();
}

void RavexFalso::expiraTokens() {
    std::lock_guard lock(mutex_);
    // The counter is left alone, so a token issued later differs from the expired ones: after
    // "tok-1-a1b2c3" comes "tok-2-a1b2c3".
    tokensValidos_.clear();
}

void RavexFalso::conheceTransportadora(const std::string& cnpj, long id) {
    std::lock_guard lock(mutex_);
    transportadoras_[cnpj] = id;
}

void RavexFalso::roteiro(const std::string& prefixo, Roteiro resposta) {
    std::lock_guard lock(mutex_);
    // Earlier scripts are kept, but the search runs from the newest, so a later one wins where
    // both prefixes match.
    roteiros_.emplace_back(prefixo, std::move(resposta));
}

void RavexFalso::gravaEDemora(const std::string& caminho, int segundos) {
    std::lock_guard lock(mutex_);
    demoras_[caminho] = segundos;
}

void RavexFalso::atende(const httplib::Request& req, httplib::Response& res) {
    // Filled with a copy under the lock and used after it is released. A scripted silence can last
    // until the server stops, and holding the mutex that long would block other requests and the
    // test's own reads.
    Roteiro roteiro;
    bool roteirizado = false;
    int demora = 0;
    {
        std::lock_guard lock(mutex_);
        recebidas_.push_back({req.method, req.path, req.target, req.body, req.headers});
        // The delay needs the exact path and serves one POST. It is used up here even if a
        // scripted answer is then chosen, in which case it is not applied.
        if (req.method == "POST" && demoras_.count(req.path)) {
            demora = demoras_[req.path];
            demoras_.erase(req.path);
        }
        for (auto it = roteiros_.rbegin(); it != roteiros_.rend(); ++it) {
            // A prefix containing "?" is compared with the target, query string included; any
            // other is compared with the path alone. So "/rotas?a=1" can single out one query,
            // while "/rotas" matches them all.
            const std::string& alvo = it->first.find('?') == std::string::npos ? req.path : req.target;
            if (alvo.rfind(it->first, 0) == 0) {
                roteiro = it->second;
                roteirizado = true;
                break;
            }
        }
    }
    if (roteirizado) {
        // A failure takes precedence over the script's delay, redirect and status. Its body serves
        // both as the right answer, to be cut or repeated, and as the one with wrong types.
        if (roteiro.falha) {
            jogaFalha(*roteiro.falha, servidor_, res, roteiro.body, roteiro.body, "application/json");
            return;
        }
        if (roteiro.atrasoSegundos > 0)
            std::this_thread::sleep_for(std::chrono::seconds(roteiro.atrasoSegundos));
        if (!roteiro.redireciona.empty()) {
            res.set_redirect(roteiro.redireciona);
            return;
        }
        res.status = roteiro.status;
        res.set_content(roteiro.body, "application/json");
        return;
    }
    // The record is made before the wait, so a client that gives up during the delay can find it
    // created when it asks again. The mutex is already free while this thread sleeps.
    responde(req, res);
    if (demora > 0)
        std::this_thread::sleep_for(std::chrono::seconds(demora));
}

void RavexFalso::responde(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (req.path == "/token") {
        // The library parses a form-encoded body into the request's parameters, which is where the
        // credentials are read from.
        if (req.method != "POST" || req.get_param_value("grant_type") != "password" ||
            req.get_param_value("username") != usuario_ || req.get_param_value("password") != senha_) {
            res.status = 400;
            res.set_content(R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos"})",
                            "application/json");
            return;
        }
        const std::string token = "tok-" + std::to_string(++tokens_) + "-a1b2c3";
        tokensValidos_.push_back(token);
        res.set_content(R"({"access_token":")" + token + R"(","token_type":"bearer","expires_in":7199})",
                        "application/json");
        return;
    }
    const std::string autorizacao = req.get_header_value("Authorization");
    // The scheme must match exactly, and the 7 characters of "Bearer " are skipped before the
    // lookup. This check precedes all the routes below, so an unknown path without a valid token
    // gets 401, not 404.
    const bool valido = autorizacao.rfind("Bearer ", 0) == 0 &&
                        std::find(tokensValidos_.begin(), tokensValidos_.end(), autorizacao.substr(7)) !=
                            tokensValidos_.end();
    if (!valido) {
        res.status = 401;
        res.set_content(R"({"message":"Authorization has been denied for this request."})",
                        "application/json");
        return;
    }
    if (req.method == "GET" && req.path.rfind("/estado/", 0) == 0) {
        const std::string sigla = req.path.substr(req.path.rfind('/') + 1);
        const long id = sigla == "SP" ? 35 : sigla == "MG" ? 31 : sigla == "PR" ? 41 : 0;
        // A failed lookup is told by success false in the body, with no error status set; the
        // other lookups do the same.
        if (id == 0)
            res.set_content(R"({"success":false,"data":null,"errors":["Estado não encontrado"]})",
                            "application/json");
        else
            res.set_content(R"({"success":true,"data":{"id":)" + std::to_string(id) + R"(,"sigla":")" +
                                sigla + R"("}})",
                            "application/json");
        return;
    }
    if (req.method == "GET" && req.path.rfind("/cidade/", 0) == 0) {
        const std::string nome = decodifica(req.path.substr(req.path.rfind('/') + 1));
        const long id = nome == "São Paulo" ? 3550308 : nome == "Belo Horizonte" ? 3106200 : 0;
        if (id == 0)
            res.set_content(R"({"success":false,"data":null,"errors":["Cidade não encontrada"]})",
                            "application/json");
        else
            res.set_content(R"({"success":true,"data":{"id":)" + std::to_string(id) + R"(}})",
                            "application/json");
        return;
    }
    if (req.method == "GET" && req.path.rfind("/transportadora/", 0) == 0) {
        // Takes everything after the prefix, not the text after the last slash, because a
        // formatted CNPJ contains a slash itself.
        const std::string cnpj = decodifica(req.path.substr(std::string("/transportadora/").size()));
        auto it = transportadoras_.find(cnpj);
        if (it == transportadoras_.end())
            res.set_content(R"({"success":false,"data":null,"errors":["Transportadora não encontrada"]})",
                            "application/json");
        else
            res.set_content(R"({"success":true,"data":{"id":)" + std::to_string(it->second) + R"(}})",
                            "application/json");
        return;
    }
    if (req.method == "GET" && req.path.rfind("/rotas", 0) == 0) {
        res.set_content(R"({"success":true,"data":[],"errors":[]})", "application/json");
        return;
    }
    // Must stay ahead of the general /viagem-faturada/ branch, which would answer that nothing was
    // found for these paths too.
    if (req.method == "GET" && req.path.rfind("/viagem-faturada/identificador/", 0) == 0) {
        const std::string identificador = req.path.substr(req.path.rfind('/') + 1);
        if (viagens_.count(identificador))
            res.set_content(R"({"success":true,"data":{"id":)" + std::to_string(viagens_[identificador]) +
                                "}}",
                            "application/json");
        else
            res.set_content(R"({"success":false,"data":null,"errors":["Viagem não encontrada"]})",
                            "application/json");
        return;
    }
    if (req.method == "GET" && req.path.rfind("/viagem-faturada/", 0) == 0) {
        res.set_content(R"({"success":false,"data":null,"errors":["Entrega não encontrada"]})",
                        "application/json");
        return;
    }
    if (req.method == "PUT") {
        res.set_content(R"({"success":true,"data":"Cancelado","errors":[]})", "application/json");
        return;
    }
    if (req.method == "POST") {
        const long base = baseDoId(req.path);
        // Numbering runs per base: the first two POSTs to /produto give 301 and 302, whatever was
        // created elsewhere. Paths that share a base share its counter.
        const long id = base + ++contadores_[std::to_string(base)];
        if (req.path == "/viagem-faturada") {
            // Parsing without exceptions turns a malformed body into a value that is not an
            // object, so the trip gets an id but cannot be found by identifier. A repeated
            // identifier points to the newest id.
            const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
            if (corpo.is_object() && corpo.contains("identificador") && corpo["identificador"].is_string())
                viagens_[corpo["identificador"].get<std::string>()] = id;
        }
        res.set_content(R"({"success":true,"data":)" + std::to_string(id) + R"(,"errors":[]})",
                        "application/json");
        return;
    }
    // Reached by a GET with a valid token whose path matches none of the branches above.
    res.status = 404;
    res.set_content(R"({"message":"No HTTP resource was found"})", "application/json");
}
