/*
 * Answers registrations and trips from memory, with no database behind it. One Estado, created
 * when the routes are mounted and held by the handlers through a shared_ptr, keeps the codes given
 * out. A registration stores its code under kind and document, where a later search finds it; a
 * trip likewise must be inserted before its status can change. Each handler checks the headers
 * first, then parses the body if it needs one, and takes the lock only after that.
 */
#include "trafegus_simulado.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

const char* const Base = "/api/v1";

// One mutex guards the three other fields, because httplib runs handlers on several threads.
struct Estado {
    std::mutex mutex;
    // Last code given out, shared by registrations and trips. It is incremented before use, so the
    // first code is 5001.
    long proximo = 5000;
    std::map<std::string, std::map<std::string, long>> cadastros; // by kind, then document or plate
    std::map<long, int> viagens;                                  // trip code → status
};

void json(httplib::Response& res, int status, const nlohmann::json& corpo) {
    res.status = status;
    res.set_content(corpo.dump(), "application/json; charset=utf-8");
}

// Any account, but always with basic authentication and the application code.
bool autorizado(const httplib::Request& req, httplib::Response& res) {
    // rfind with position 0 can match only at the start, so this is a prefix test; what follows
    // the prefix is not looked at.
    if (req.get_header_value("Authorization").rfind("Basic ", 0) != 0 ||
        req.get_header_value("X-App-Trafegus").empty()) {
        // The refusal is already written here: a handler that gets false has only to return.
        json(res, 401, {{"error", {"Acesso não autorizado"}}});
        return false;
    }
    return true;
}

// Carriers are searched by the CNPJ's digits and registered with it formatted: both find the same.
std::string chave(const std::string& entidade, const std::string& documento) {
    if (entidade != "transportador")
        return documento;
    std::string digitos;
    // Keeps digits only: "12.345.678/0001-90" becomes "12345678000190".
    for (const char c : documento)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos;
}

// kind: the entity's key in a registration, its search path and the key of the code it answers with.
void monta(httplib::Server& s, const std::shared_ptr<Estado>& e, const std::string& entidade,
           const std::string& campoDocumento, const std::string& campoCodigo) {
    const std::string caminho = std::string(Base) + "/" + entidade;
    s.Get(caminho + R"(/(.*))", [e, entidade](const httplib::Request& req, httplib::Response& res) {
        if (!autorizado(req, res))
            return;
        std::lock_guard trava(e->mutex);
        // operator[] adds an empty map for a kind not seen yet, so even a search changes the state
        // and needs the lock.
        const auto& conhecidos = e->cadastros[entidade];
        const auto it = conhecidos.find(chave(entidade, req.matches[1]));
        // An unknown document is a 200 with an empty list, not a 404: the list's length tells, not
        // the status.
        if (it == conhecidos.end())
            return json(res, 200, {{entidade, nlohmann::json::array()}});
        json(res, 200, {{entidade, {{{"codigo", it->second}}}}});
    });
    s.Post(caminho,
           [e, entidade, campoDocumento, campoCodigo](const httplib::Request& req, httplib::Response& res) {
               if (!autorizado(req, res))
                   return;
               // With exceptions off, a malformed body gives a discarded value, which is no object
               // and ends in the 422 below.
               const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
               std::string documento;
               if (corpo.is_object() && corpo.contains(entidade) && corpo[entidade].is_array() &&
                   corpo[entidade].size() == 1)
                   documento = corpo[entidade][0].value(campoDocumento, "");
               if (documento.empty())
                   return json(res, 422, {{"error", {campoDocumento + " obrigatório"}}});
               std::lock_guard trava(e->mutex);
               // Registering the same document again replaces its code with a new one.
               const long codigo = ++e->proximo;
               e->cadastros[entidade][chave(entidade, documento)] = codigo;
               // The code goes out as text here, but as a number in a search.
               json(res, 200, {{campoCodigo, std::to_string(codigo)}, {"error", nlohmann::json::array()}});
           });
}

} // namespace

ServicoSimulado trafegusSimulado() {
    return {
        "Trafegus", 18474, [](httplib::Server& s) {
            // A new state for each mounting, alive as long as a handler holds it.
            auto e = std::make_shared<Estado>();
            monta(s, e, "veiculo", "placa", "codigo_veiculo");
            monta(s, e, "motorista", "cpf_motorista", "codigo_motorista");
            monta(s, e, "ajudante", "cpf_ajudante", "codigo_embarcador");
            monta(s, e, "transportador", "documento_transportador", "codigo_transportador");
            s.Post(std::string(Base) + "/viagem", [e](const httplib::Request& req, httplib::Response& res) {
                if (!autorizado(req, res))
                    return;
                const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
                // Exactly one trip per request, with an external code and a non-empty vehicle
                // list.
                const bool valido = corpo.is_object() && corpo.contains("viagem") &&
                                    corpo["viagem"].is_array() && corpo["viagem"].size() == 1 &&
                                    !corpo["viagem"][0].value("viag_codigo_externo", "").empty() &&
                                    corpo["viagem"][0].value("veiculos", nlohmann::json::array()).size() > 0;
                if (!valido)
                    return json(res, 422, {{"mensagem", {"Viagem sem código externo ou sem veículo"}}});
                std::lock_guard trava(e->mutex);
                const long codigo = ++e->proximo;
                // 0 is a trip just inserted, neither effective nor cancelled.
                e->viagens[codigo] = 0;
                json(res, 200, {{"cod_viagem", codigo}, {"mensagem", {"Viagem incluída com sucesso"}}});
            });
            s.Put(std::string(Base) + R"(/viagem/(\d+)/status)",
                  [e](const httplib::Request& req, httplib::Response& res) {
                      if (!autorizado(req, res))
                          return;
                      const auto corpo = nlohmann::json::parse(req.body, nullptr, false);
                      int status = 0;
                      if (corpo.is_object() && corpo.contains("status_viagem") &&
                          corpo["status_viagem"].is_object())
                          status = corpo["status_viagem"].value("id_novo_status", 0);
                      std::lock_guard trava(e->mutex);
                      const auto it = e->viagens.find(std::stol(req.matches[1]));
                      if (it == e->viagens.end())
                          return json(res, 404, {{"mensagem", {"Viagem não encontrada"}}});
                      // A missing status was read as 0 and is refused here too. An unknown trip
                      // gets its 404 first, whatever the status sent.
                      if (status != 1 && status != 2)
                          return json(res, 422, {{"mensagem", {"Status inválido"}}});
                      it->second = status;
                      json(res, 201, {{"mensagem", {status == 1 ? "Viagem efetivada" : "Viagem cancelada"}}});
                  });
        }};
}
