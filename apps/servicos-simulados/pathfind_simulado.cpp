/*
 * Serves a small JSON API in which a login hands out a token and the other routes demand it. The
 * handlers share one Estado, created when the routes are mounted, and move each route's release
 * through its states: release sets PROCESSING, a status query completes it, and revert accepts
 * only a completed one. Requests may run on different threads, so a handler first calls
 * autorizado, then takes the mutex for its own work.
 */
#include "pathfind_simulado.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace {

const char* const Base = "/api";

// The mutex guards the other fields, the random generator included, since drawing a number changes
// it. Tokens are never removed, so one stays valid as long as this state lives.
struct Estado {
    std::mutex mutex;
    std::set<std::string> tokens;
    std::map<std::string, std::string> liberacoes; // route → NOT_REQUESTED, PROCESSING, DONE, REVERTED
    std::mt19937_64 sorteio{std::random_device{}()};
};

void json(httplib::Response& res, int status, const nlohmann::json& corpo) {
    res.status = status;
    res.set_content(corpo.dump(), "application/json; charset=utf-8");
}

// Takes the mutex itself and frees it on return, so it must be called before the caller locks;
// std::mutex is not recursive and a nested call would deadlock. On false the 401 is already
// written and the caller just returns.
bool autorizado(Estado& e, const httplib::Request& req, httplib::Response& res) {
    const std::string cabecalho = req.get_header_value("Authorization");
    std::lock_guard trava(e.mutex);
    if (cabecalho.rfind("Bearer ", 0) == 0 && e.tokens.count(cabecalho.substr(7)))
        return true;
    json(res, 401, {{"message", "invalid token"}});
    return false;
}

} // namespace

ServicoSimulado pathfindSimulado() {
    return {"Pathfind", 18475, [](httplib::Server& s) {
                // Each handler holds its own shared pointer, which keeps the state alive after
                // this function returns. Mounting on another server starts with an empty state.
                auto e = std::make_shared<Estado>();
                const std::string base = Base;
                s.Post(base + "/login", [e](const httplib::Request& req, httplib::Response& res) {
                    const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
                    // Parsing is told not to throw, so a malformed body yields a discarded value
                    // that is not an object; it fails here and gets the same 401 as a missing
                    // field.
                    auto preenchido = [&](const char* chave) {
                        return corpo.is_object() && corpo.contains(chave) && corpo[chave].is_string() &&
                               !corpo[chave].get<std::string>().empty();
                    };
                    if (!preenchido("operationCode") || !preenchido("userCode") || !preenchido("uuid"))
                        return json(res, 401, {{"message", "invalid credentials"}});
                    std::lock_guard trava(e->mutex);
                    const std::string token = "pf-" + std::to_string(e->sorteio());
                    e->tokens.insert(token);
                    json(res, 200, {{"token", token}});
                });
                s.Post(base + "/loading/confirm", [e](const httplib::Request& req, httplib::Response& res) {
                    if (!autorizado(*e, req, res))
                        return;
                    const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
                    // Only the first element of the array is examined and used. An empty list or a
                    // null in pois counts as missing.
                    if (!corpo.is_array() || corpo.empty() || !corpo[0].contains("idRoute") ||
                        !corpo[0].contains("pois") || corpo[0]["pois"].empty())
                        return json(res, 400, {{"message", "idRoute and pois are required"}});
                    std::lock_guard trava(e->mutex);
                    // Confirming again puts the route back to the start, even if it was already
                    // DONE.
                    e->liberacoes[corpo[0]["idRoute"].get<std::string>()] = "NOT_REQUESTED";
                    json(res, 200, {{"message", "loading confirmed"}});
                });
                s.Post(base + R"(/routes/([^/]+)/release)",
                       [e](const httplib::Request& req, httplib::Response& res) {
                           if (!autorizado(*e, req, res))
                               return;
                           std::lock_guard trava(e->mutex);
                           // Set whatever the earlier state was, so a route that was never
                           // confirmed, or was reverted, can be released too.
                           e->liberacoes[req.matches[1]] = "PROCESSING";
                           json(res, 202, {{"status", "PROCESSING"}});
                       });
                s.Get(base + R"(/routes/([^/]+)/release/status)",
                      [e](const httplib::Request& req, httplib::Response& res) {
                          if (!autorizado(*e, req, res))
                              return;
                          std::lock_guard trava(e->mutex);
                          // The lookup creates an entry for an unknown route with an empty state,
                          // which the last branch below turns into NOT_REQUESTED.
                          std::string& estado = e->liberacoes[req.matches[1]];
                          // The change comes before the answer, so this query never reports
                          // PROCESSING.
                          if (estado == "PROCESSING")
                              estado = "DONE";
                          else if (estado.empty())
                              estado = "NOT_REQUESTED";
                          json(res, 200, {{"status", estado}});
                      });
                s.Post(base + R"(/routes/([^/]+)/release/revert)",
                       [e](const httplib::Request& req, httplib::Response& res) {
                           if (!autorizado(*e, req, res))
                               return;
                           std::lock_guard trava(e->mutex);
                           std::string& estado = e->liberacoes[req.matches[1]];
                           // A release whose status was never queried is still PROCESSING and is
                           // refused with 409; one status query in between makes it revertible.
                           if (estado != "DONE")
                               return json(res, 409, {{"status", estado.empty() ? "NOT_REQUESTED" : estado}});
                           estado = "REVERTED";
                           json(res, 200, {{"status", "REVERTED"}});
                       });
            }};
}
