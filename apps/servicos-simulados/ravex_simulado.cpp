#include "ravex_simulado.h"

#include <httplib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace {

// Everything the demo service remembers while it runs.
struct Estado {
    std::mutex mutex;
    std::set<std::string> tokens;
    std::map<std::string, long> proximoId;
    std::map<std::string, long> cidades;
    std::mt19937_64 sorteio{std::random_device{}()};
};

const std::map<std::string, long> estados = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};

void json(httplib::Response& res, int status, const std::string& corpo) {
    res.status = status;
    res.set_content(corpo, "application/json; charset=utf-8");
}

std::string sucesso(const std::string& data) {
    return R"({"success":true,"data":)" + data + R"(,"errors":[]})";
}

std::string falha(const std::string& erro) {
    return R"({"success":false,"data":null,"errors":[")" + erro + R"("]})";
}

std::string digitos(const std::string& texto) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

// The last segment of a path, decoded.
std::string ultimo(const std::string& caminho) {
    return httplib::detail::decode_url(caminho.substr(caminho.rfind('/') + 1), false);
}

void monta(httplib::Server& servidor, const std::shared_ptr<Estado>& estado) {
    // Any account of the integration console logs in: the demo keeps no password of its own.
    servidor.Post("/api/v1/token", [estado](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("grant_type") != "password" || req.get_param_value("username").empty() ||
            req.get_param_value("password").empty()) {
            json(res, 400, R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos"})");
            return;
        }
        std::lock_guard lock(estado->mutex);
        char token[33];
        std::snprintf(token, sizeof token, "%016llx%016llx", (unsigned long long)estado->sorteio(),
                      (unsigned long long)estado->sorteio());
        estado->tokens.insert(token);
        json(res, 200,
             std::string(R"({"access_token":")") + token + R"(","token_type":"bearer","expires_in":7199})");
    });

    auto autorizado = [estado](const httplib::Request& req, httplib::Response& res) {
        const std::string autorizacao = req.get_header_value("Authorization");
        std::lock_guard lock(estado->mutex);
        if (autorizacao.rfind("Bearer ", 0) == 0 && estado->tokens.count(autorizacao.substr(7)))
            return true;
        json(res, 401, R"({"message":"Authorization has been denied for this request."})");
        return false;
    };
    auto novoId = [estado](const std::string& tipo, long base) {
        std::lock_guard lock(estado->mutex);
        long& proximo = estado->proximoId[tipo];
        if (proximo == 0)
            proximo = base;
        return ++proximo;
    };
    auto cadastro = [autorizado, novoId](const std::string& tipo, long base) {
        return [autorizado, novoId, tipo, base](const httplib::Request& req, httplib::Response& res) {
            if (!autorizado(req, res))
                return;
            json(res, 200, sucesso(std::to_string(novoId(tipo, base))));
        };
    };
    servidor.Post("/api/v1/grupo-referencia", cadastro("grupo", 1000));
    servidor.Post("/api/v1/ponto-referencia", cadastro("ponto", 20000));
    servidor.Post("/api/v1/produto", cadastro("produto", 30000));
    servidor.Post("/api/v1/pedido", cadastro("pedido", 400000));
    servidor.Post(R"(/api/v1/pedido/\d+/item)", cadastro("item", 500000));
    servidor.Post("/api/v1/tipo-veiculo", cadastro("tipo", 600));
    servidor.Post("/api/v1/veiculo", cadastro("veiculo", 7000));

    servidor.Get(
        R"(/api/v1/estado/[^/]+/[^/]+)", [autorizado](const httplib::Request& req, httplib::Response& res) {
            if (!autorizado(req, res))
                return;
            const auto uf = estados.find(ultimo(req.path));
            if (uf == estados.end())
                json(res, 200, falha("Estado não encontrado"));
            else
                json(res, 200,
                     sucesso(R"({"id":)" + std::to_string(uf->second) + R"(,"sigla":")" + uf->first + "\"}"));
        });
    servidor.Get(R"(/api/v1/cidade/[^/]+/[^/]+)",
                 [autorizado, estado](const httplib::Request& req, httplib::Response& res) {
                     if (!autorizado(req, res))
                         return;
                     const std::string nome = ultimo(req.path);
                     if (nome.empty()) {
                         json(res, 200, falha("Cidade não encontrada"));
                         return;
                     }
                     std::lock_guard lock(estado->mutex);
                     long& id = estado->cidades[req.path];
                     if (id == 0)
                         id = 9000 + long(estado->cidades.size());
                     json(res, 200, sucesso(R"({"id":)" + std::to_string(id) + "}"));
                 });
    // Companies (14-digit documents) are known carriers; people are not.
    servidor.Get(R"(/api/v1/transportadora/.*)", [autorizado](const httplib::Request& req,
                                                              httplib::Response& res) {
        if (!autorizado(req, res))
            return;
        const std::string documento = digitos(req.path.substr(std::string("/api/v1/transportadora/").size()));
        if (documento.size() != 14)
            json(res, 200, falha("Transportadora não encontrada"));
        else
            json(res, 200,
                 sucesso(R"({"id":)" + std::to_string(80000 + std::stol(documento.substr(0, 5))) + "}"));
    });
}

} // namespace

ServicoSimulado ravexSimulado() {
    auto estado = std::make_shared<Estado>();
    return {"Ravex 2.0", 18472, [estado](httplib::Server& servidor) { monta(servidor, estado); }};
}
