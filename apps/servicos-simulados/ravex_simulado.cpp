/*
 * Imitates a routing and trip service over HTTP, keeping its data in memory. A client logs in for
 * a token, sends orders and vehicles, then asks for the routes of a time window, which is the
 * moment pending orders are grouped into routes; the orders of a route are read afterwards by its
 * id. Invoiced trips are a separate set, registered, found and cancelled by their own handlers.
 * The handlers share one Estado under one mutex, and since the helpers autorizado and novoId lock
 * it themselves, they have to be called while it is free.
 */
#include "ravex_simulado.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Everything the demo service remembers while it runs.
struct Estado {
    // Guards every other field here. It is not recursive, so a thread that holds it must not ask
    // for it again.
    std::mutex mutex;
    std::set<std::string> tokens;
    // The last id given for each kind of record; zero means none was given yet.
    std::map<std::string, long> proximoId;
    // Keyed by the whole request path, not by the city name alone.
    std::map<std::string, long> cidades;
    // Order numbers received, not yet routed, with the moment each came.
    std::vector<std::pair<std::string, std::time_t>> pedidosSemRota;
    std::vector<std::string> placas; // vehicles received
    // Route id to its order numbers, in loading sequence.
    std::map<long, std::vector<std::string>> rotas;
    // The routes made, each dated by its first order: a window asked again gets them again.
    struct Rota {
        long id;
        // Arrival of the route's first order, compared with the window asked.
        std::time_t momento;
        nlohmann::ordered_json json;
    };
    std::vector<Rota> rotasFeitas;
    std::map<std::string, long> viagens; // trips by their identificador
    std::mt19937_64 sorteio{std::random_device{}()};
};

// Never changed after start, so it is read without the lock.
const std::map<std::string, long> estados = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};

// Unlike a JSON value, the body is text already serialized, and it is sent as it stands.
void json(httplib::Response& res, int status, const std::string& corpo) {
    res.status = status;
    res.set_content(corpo, "application/json; charset=utf-8");
}

// The data is pasted in unquoted, so it must be valid JSON by itself: a number as "1001", a text
// with its own quotation marks, as in the cancel answers.
std::string sucesso(const std::string& data) {
    return R"({"success":true,"data":)" + data + R"(,"errors":[]})";
}

// The text goes between quotation marks without escaping, so it must hold no quotation mark or
// backslash. Most failures built with this go out with status 200; the client has to read
// "success" to tell them from a result.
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

// "yyyy-MM-ddTHH:mm:ss.zzzZ" read as the local time it holds.
std::optional<std::time_t> momentoLocal(const std::string& texto) {
    // Scanning stops after the seconds, so the milliseconds and the "Z" are ignored:
    // "2026-03-05T08:00:00.000Z" means 08:00 on the local clock. Fewer than six numbers read, as
    // with an empty text, gives no value.
    std::tm tm{};
    if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return std::nullopt;
    // The C library counts years from 1900 and months from zero, so 2026-03 becomes 126 and 2.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // A negative value leaves it to mktime to find out whether daylight saving applies on that
    // date.
    tm.tm_isdst = -1;
    const std::time_t momento = std::mktime(&tm);
    if (momento == std::time_t(-1))
        return std::nullopt;
    return momento;
}

// The last segment of a path, decoded.
std::string ultimo(const std::string& caminho) {
    // Without a slash, rfind gives npos and adding one wraps to zero, so the whole text is used.
    // The false keeps a plus sign as it is instead of turning it into a space.
    return httplib::detail::decode_url(caminho.substr(caminho.rfind('/') + 1), false);
}

// The helper lambdas are local to this call, so the handlers capture them and the state pointer by
// value; captured references would dangle once it returns.
void monta(httplib::Server& servidor, const std::shared_ptr<Estado>& estado) {
    // Any account of the integration console logs in: the demo keeps no password of its own.
    servidor.Post("/api/v1/token", [estado](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("grant_type") != "password" || req.get_param_value("username").empty() ||
            req.get_param_value("password").empty()) {
            json(res, 400, R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos"})");
            return;
        }
        std::lock_guard lock(estado->mutex);
        // Room for two 64-bit numbers of 16 hexadecimal digits each, plus the terminating zero.
        char token[33];
        std::snprintf(token, sizeof token, "%016llx%016llx", (unsigned long long)estado->sorteio(),
                      (unsigned long long)estado->sorteio());
        estado->tokens.insert(token);
        json(res, 200,
             std::string(R"({"access_token":")") + token + R"(","token_type":"bearer","expires_in":7199})");
    });

    // On false the 401 is already written, so the handler only has to return. The lock is released
    // before returning, which lets the handler take it next.
    auto autorizado = [estado](const httplib::Request& req, httplib::Response& res) {
        const std::string autorizacao = req.get_header_value("Authorization");
        std::lock_guard lock(estado->mutex);
        if (autorizacao.rfind("Bearer ", 0) == 0 && estado->tokens.count(autorizacao.substr(7)))
            return true;
        json(res, 401, R"({"message":"Authorization has been denied for this request."})");
        return false;
    };
    // Counts up per kind and increments before returning: with base 1000 the first id is 1001,
    // then 1002. The base matters only at the first use of a kind.
    auto novoId = [estado](const std::string& tipo, long base) {
        std::lock_guard lock(estado->mutex);
        long& proximo = estado->proximoId[tipo];
        if (proximo == 0)
            proximo = base;
        return ++proximo;
    };
    // Builds a handler for records the demo does not keep: it answers a new id without reading the
    // body or checking ids in the path. The returned lambda copies the kind and base because it
    // outlives this call.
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
    // Orders and vehicles are remembered: the routes are made of them.
    servidor.Post(
        "/api/v1/pedido", [autorizado, novoId, estado](const httplib::Request& req, httplib::Response& res) {
            if (!autorizado(req, res))
                return;
            const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
            if (!corpo.is_object() || !corpo.contains("numero") || !corpo["numero"].is_string()) {
                json(res, 200, falha("Pedido sem número"));
                return;
            }
            {
                // The inner block frees the mutex before novoId takes it below; without it the
                // request would deadlock.
                std::lock_guard lock(estado->mutex);
                // The arrival time decides which window the order falls in. A number sent twice is
                // stored twice and can be routed twice.
                estado->pedidosSemRota.emplace_back(corpo["numero"].get<std::string>(), std::time(nullptr));
            }
            json(res, 200, sucesso(std::to_string(novoId("pedido", 400000))));
        });
    servidor.Post(R"(/api/v1/pedido/\d+/item)", cadastro("item", 500000));
    servidor.Post("/api/v1/tipo-veiculo", cadastro("tipo", 600));
    servidor.Post("/api/v1/veiculo",
                  [autorizado, novoId, estado](const httplib::Request& req, httplib::Response& res) {
                      if (!autorizado(req, res))
                          return;
                      const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
                      // A vehicle without a plate still gets an id, but it is not offered to the
                      // routes.
                      if (corpo.is_object() && corpo.contains("placa") && corpo["placa"].is_string()) {
                          std::lock_guard lock(estado->mutex);
                          estado->placas.push_back(corpo["placa"].get<std::string>());
                      }
                      json(res, 200, sucesso(std::to_string(novoId("veiculo", 7000))));
                  });

    // Routing: the orders received within the window asked, four to a route, on the vehicles received
    // (or two of the demo's own when none was sent). The window is local time written with a "Z", as
    // the module sends it; a route belongs to the window of its first order's arrival.
    servidor.Get("/api/v1/rotas", [autorizado, estado](const httplib::Request& req, httplib::Response& res) {
        if (!autorizado(req, res))
            return;
        const std::optional<std::time_t> inicio = momentoLocal(req.get_param_value("pDataInicial"));
        const std::optional<std::time_t> fim = momentoLocal(req.get_param_value("pDataFinal"));
        // A missing parameter arrives as an empty text and fails to parse, so it ends here too.
        if (!inicio || !fim) {
            json(res, 400, falha("Informe pDataInicial e pDataFinal"));
            return;
        }
        std::lock_guard lock(estado->mutex);
        // Never empty, thanks to the fallback, so the modulo below cannot divide by zero.
        const std::vector<std::string> placas =
            estado->placas.empty() ? std::vector<std::string>{"RTA 1234", "GHI9012"} : estado->placas;
        std::vector<std::pair<std::string, std::time_t>> daJanela;
        // The predicate also collects: an order inside the window is copied to daJanela and
        // dropped from the pending list, so it is routed once. The start is included and the end
        // is not, so adjoining windows do not both claim an order.
        std::erase_if(estado->pedidosSemRota, [&](const auto& pedido) {
            if (pedido.second < *inicio || pedido.second >= *fim)
                return false;
            daJanela.push_back(pedido);
            return true;
        });
        // Ten orders make routes of four, four and two. When nothing is pending in the window the
        // loop does not run and only earlier routes are returned.
        for (size_t primeiro = 0; primeiro < daJanela.size(); primeiro += 4) {
            // Repeats the counting of novoId inline, because the mutex is already held here and
            // calling it would deadlock. The first route is 91001.
            long& proximo = estado->proximoId["rota"];
            if (proximo == 0)
                proximo = 91000;
            const long id = ++proximo;
            std::vector<std::string> daRota;
            for (size_t i = primeiro; i < std::min(primeiro + 4, daJanela.size()); ++i)
                daRota.push_back(daJanela[i].first);
            nlohmann::ordered_json rota;
            rota["id"] = id;
            rota["descricao"] = "Rota " + std::to_string(id);
            // Grows with the number of orders: four give 18500 + 4 * 7250 = 47500.
            rota["distanciaAjustadaemMetros"] = 18500 + long(daRota.size()) * 7250;
            // Counting the routes made so far carries the rotation over from one request to the
            // next: with two plates, the third route takes the first plate again. The vehicle id
            // stays the same whichever plate is used.
            rota["veiculo"] = {{"id", 7001}, {"placa", placas[(estado->rotasFeitas.size()) % placas.size()]}};
            // Stored under the same id as the route in the answer, since the query for its orders
            // looks it up here.
            estado->rotas[id] = daRota;
            estado->rotasFeitas.push_back({id, daJanela[primeiro].second, rota});
        }
        nlohmann::ordered_json rotas = nlohmann::ordered_json::array();
        // Goes through the stored routes, new and old, in the order they were made.
        for (const auto& rota : estado->rotasFeitas)
            if (rota.momento >= *inicio && rota.momento < *fim)
                rotas.push_back(rota.json);
        json(res, 200, sucesso(rotas.dump()));
    });
    servidor.Get(R"(/api/v1/roteiro/(\d+)/pedidos)", [autorizado, estado](const httplib::Request& req,
                                                                          httplib::Response& res) {
        if (!autorizado(req, res))
            return;
        std::lock_guard lock(estado->mutex);
        const auto rota = estado->rotas.find(std::stol(req.matches[1]));
        if (rota == estado->rotas.end()) {
            json(res, 200, falha("Rota não encontrada"));
            return;
        }
        nlohmann::ordered_json itens = nlohmann::ordered_json::array();
        // Item ids come from the route: 91001 gives 910010 to 910013. With at most four orders to
        // a route the last digit never overflows into the next route's ids. The loading order
        // starts at 1.
        for (size_t i = 0; i < rota->second.size(); ++i)
            itens.push_back({{"id", rota->first * 10 + long(i)},
                             {"pedido", {{"numero", rota->second[i]}, {"ordemCarregamento", long(i + 1)}}}});
        json(res, 200, sucesso(itens.dump()));
    });
    // Both cancel paths answer success without touching the state, so the route still appears in
    // later queries.
    servidor.Put(R"(/api/v1/roteiro/\d+/(cancelar|pedidos/cancelar))",
                 [autorizado](const httplib::Request& req, httplib::Response& res) {
                     if (autorizado(req, res))
                         json(res, 200, sucesso(R"("Roteirização cancelada")"));
                 });

    // Invoiced trips: the trip is found later by its identificador.
    servidor.Post("/api/v1/viagem-faturada", [autorizado, novoId, estado](const httplib::Request& req,
                                                                          httplib::Response& res) {
        if (!autorizado(req, res))
            return;
        const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
        if (!corpo.is_object() || !corpo.contains("identificador") || !corpo["identificador"].is_string()) {
            json(res, 200, falha("Viagem sem identificador"));
            return;
        }
        // Drawn before the lock below, as novoId needs the same mutex.
        const long id = novoId("viagem", 80000);
        {
            std::lock_guard lock(estado->mutex);
            // Sending the same identificador again replaces the id; the former one can then be
            // neither found nor cancelled.
            estado->viagens[corpo["identificador"].get<std::string>()] = id;
        }
        json(res, 200, sucesso(std::to_string(id)));
    });
    servidor.Get(R"(/api/v1/viagem-faturada/identificador/(.+))",
                 [autorizado, estado](const httplib::Request& req, httplib::Response& res) {
                     if (!autorizado(req, res))
                         return;
                     std::lock_guard lock(estado->mutex);
                     const auto viagem = estado->viagens.find(req.matches[1]);
                     if (viagem == estado->viagens.end())
                         json(res, 200, falha("Viagem não encontrada"));
                     else
                         json(res, 200, sucesso(R"({"id":)" + std::to_string(viagem->second) + "}"));
                 });
    // No delivery is kept, so an authorized query is told there is none, even after one was
    // posted.
    servidor.Get(R"(/api/v1/viagem-faturada/\d+/entrega/.*)",
                 [autorizado](const httplib::Request& req, httplib::Response& res) {
                     if (autorizado(req, res))
                         json(res, 200, falha("Entrega não encontrada"));
                 });
    servidor.Post(R"(/api/v1/viagem-faturada/\d+/entrega)", cadastro("entrega", 810000));
    servidor.Post(R"(/api/v1/viagem-faturada/\d+/entrega/\d+/nota-fiscal)", cadastro("nota", 820000));
    servidor.Post(R"(/api/v1/viagem-faturada/\d+/entrega/\d+/nota-fiscal/\d+/item)",
                  cadastro("item-nota", 830000));
    servidor.Put(R"(/api/v1/viagem-faturada/(\d+)/cancelar)",
                 [autorizado, estado](const httplib::Request& req, httplib::Response& res) {
                     if (!autorizado(req, res))
                         return;
                     std::lock_guard lock(estado->mutex);
                     // The map is keyed by identificador while the path carries the id, hence the
                     // walk over the entries. Erasing invalidates the iterator, so the handler
                     // returns before the loop could advance it.
                     for (auto it = estado->viagens.begin(); it != estado->viagens.end(); ++it) {
                         if (std::to_string(it->second) == std::string(req.matches[1])) {
                             estado->viagens.erase(it);
                             json(res, 200, sucesso(R"("Viagem cancelada")"));
                             return;
                         }
                     }
                     json(res, 200, falha("Viagem não encontrada"));
                 });

    servidor.Get(
        R"(/api/v1/estado/[^/]+/[^/]+)", [autorizado](const httplib::Request& req, httplib::Response& res) {
            if (!autorizado(req, res))
                return;
            // Only the last segment counts, and it must match the capital letters of the table:
            // "SP" gives id 35, "sp" is not found.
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
                     // The lookup inserts a new path with id zero, so the size below already
                     // includes it: the first city gets 9001, the second 9002. Entries are never
                     // removed, so no id is given twice, and the same path keeps its id.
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
        // The id comes from the first five digits, so a document starting with 12345 gives 80000 +
        // 12345 = 92345, the same at every query. Documents that share those digits share the id.
        if (documento.size() != 14)
            json(res, 200, falha("Transportadora não encontrada"));
        else
            json(res, 200,
                 sucesso(R"({"id":)" + std::to_string(80000 + std::stol(documento.substr(0, 5))) + "}"));
    });
}

} // namespace

// The state is created here and not in monta, so servers mounted from the same returned value
// share it, while another call of this function starts empty.
ServicoSimulado ravexSimulado() {
    auto estado = std::make_shared<Estado>();
    return {"Ravex 2.0", 18472, [estado](httplib::Server& servidor) { monta(servidor, estado); }};
}
