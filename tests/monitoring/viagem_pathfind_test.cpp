// The Pathfind load actions: loading confirmation and trip release ("Envia"), the release retried or
// queried ("Resolve") and reverted ("Cancela"), against a Pathfind on 127.0.0.1 behind its JSON login.
#include "monitoring/escolha_servico.h"
#include "monitoring/integracao_monitoramento_viagens_window.h"
#include "monitoring/ravex_fixture.h"
#include "support/fake_http_server.h"
#include "support/falha_servico.h"

#include <QApplication>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::json;

// The login handler issues this token and the catch-all handler demands it back as a Bearer
// header, so a call made without logging in first gets 401 rather than its scripted answer.
const char* const tokenEmitido = "pf-tk-7781";

// Company 2 monitors its trips at Pathfind (API 20). Load 700 has orders 20001 (loaded second, route
// R-99, POI 5001), 20002 (loaded first, route R-88, POI 5002) and 20003 (route R-88, no POI).
class ViagemPathfindTest : public DatabaseTest {
protected:
    // The order matters: the handlers are in place before the server starts, and the server runs
    // before the API row is inserted, because that row stores its URL. The object under test comes
    // last, once its company, load and API exist. One test calls this again for each failure it
    // plays.
    void SetUp() override {
        DatabaseTest::SetUp();
        pathfind.post("/auth/login", [this](const httplib::Request& req, httplib::Response& res) {
            // With exceptions turned off, a malformed body parses to a discarded value, which
            // equals no object, so it ends in the 401 branch instead of throwing inside the
            // handler.
            const Json corpo = Json::parse(req.body, nullptr, false);
            // The whole object is compared: a missing, extra or differently typed field fails the
            // login, while key order makes no difference.
            if (corpo == Json{{"operationCode", "OP-22"}, {"userCode", "pf.user"}, {"uuid", "uu-9f3c"}})
                res.set_content(R"({"token":")" + std::string(tokenEmitido) + R"("})", "application/json");
            else
                res.status = 401;
        });
        auto responde = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The shared recorder sees requests before their bodies are read.
                std::lock_guard trava(mutex);
                // Recording comes before the token check and the lookup, so calls answered 401 or
                // 404 count too. A GET is kept without its body, while a POST has it appended, as
                // in "POST /routes/R-88/release {}".
                recebidas.push_back(req.method + " " + req.path +
                                    (req.method == "GET" ? "" : " " + req.body));
            }
            if (req.get_header_value("Authorization") != std::string("Bearer ") + tokenEmitido) {
                res.status = 401;
                return;
            }
            // The first scripted answer for the path wins.
            for (const auto& [prefixo, resposta] : respostas)
                if (req.path == prefixo) {
                    // The failure is played only on its own path, and the other paths keep their
                    // scripted answers. It receives the scripted status and body, plus a variant
                    // body whose status is an array instead of a string.
                    if (falha && falha->first == prefixo) {
                        jogaFalha(falha->second, pathfind, res, resposta.second, R"({"status":[null]})",
                                  "application/json", resposta.first);
                        return;
                    }
                    res.status = resposta.first;
                    res.set_content(resposta.second, "application/json");
                    return;
                }
            // A path with no script gets 404. R-99 has none, so an action sent to the wrong route
            // fails visibly.
            res.status = 404;
        };
        // These patterns match every path. The login is registered before them and is answered by
        // its own handler, which keeps it out of the recorded calls.
        pathfind.post(R"(/.*)", responde);
        pathfind.get(R"(/.*)", responde);
        pathfind.start();
        // The defaults take a load through the whole cycle: confirmed, release accepted, released,
        // reverted. Paths are compared whole, so the entry for /release does not catch
        // /release/status. Assigning the list also drops overrides left from an earlier SetUp.
        respostas = {{"/loading/confirm", {200, R"({"result":"OK"})"}},
                     {"/routes/R-88/release/status", {200, R"({"status":"DONE"})"}},
                     {"/routes/R-88/release/revert", {200, R"({"status":"REVERTED"})"}},
                     {"/routes/R-88/release", {202, R"({"status":"PROCESSING"})"}}};

        // Resources 3 and 4 share one path but have different names, so the log tests can tell
        // which of them a row was filed under; resource 5, one letter away from 3, is the status
        // query. The load starts with a NULL status. By loading order the POIs are 5002 then 5001,
        // and order 20003 adds none.
        db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Laticínios Serra Azul Ltda');
INSERT INTO norax_ven.parametros (codigo_empresa, layout_exportacao_dados, layout_integracao, id_api_carga_pathfind)
VALUES (2, 1, 'P', 20);
INSERT INTO norax_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (1, 20, 'Authenticate', '/auth/login'),
       (2, 20, 'confirmarCarregamento', '/loading/confirm'),
       (3, 20, 'consultarliberacaoViagem', '/routes/:idRoute/release'),
       (4, 20, 'liberarViagem', '/routes/:idRoute/release'),
       (5, 20, 'consultaliberacaoViagem', '/routes/:idRoute/release/status'),
       (6, 20, 'reverterliberacaoViagem', '/routes/:idRoute/release/revert');
INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, tipo_rodado) VALUES (4, 'QWE 4R56', '01');
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, status_monitoramento)
VALUES (700, 2, 4, NULL);
INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio, ordem_carregamento,
     rota_monitoramento_id, rota_monitoramento_poi)
VALUES (20001, 2, 1001, 700, 2, 'R-99', '5001'),
       (20002, 2, 1002, 700, 1, 'R-88', '5002'),
       (20003, 2, 1003, 700, 3, 'R-88', NULL);
)SQL"));
        // The padded dominio is deliberate input for the login: the handler accepts only the value
        // without spaces, so every test that reaches a scripted answer also depends on the
        // trimming.
        insere(db, QStringLiteral("norax_mat.integracao_api"),
               {{QStringLiteral("id_integracao_api"), 20},
                {QStringLiteral("nome"), QStringLiteral("Pathfind Serra Azul")},
                {QStringLiteral("dominio"), QStringLiteral(" OP-22 ")},
                {QStringLiteral("usuario"), QStringLiteral("pf.user")},
                {QStringLiteral("senha"), QStringLiteral("uu-9f3c")},
                {QStringLiteral("url"), pathfind.url()}});
        // Company and load must be set before FormShow, the same order the window test follows
        // with show().
        monitoramento = std::make_unique<MonitoramentoViagens>(db, log, servicoMonitoramento);
        monitoramento->vCodigoEmpresa = 2;
        monitoramento->vSequencialRomaneio = 700;
        monitoramento->FormShow();
    }

    // There is no WHERE clause: this relies on load 700 being the only one whose status matters.
    // The values used are 0 not sent, 1 loading confirmed, 2 in release and 3 released.
    void status(int s) {
        db.execute(QStringLiteral("UPDATE norax_ven.romaneio SET status_monitoramento = %1").arg(s));
    }
    // A NULL status converts to 0, so a load that was never sent and one whose release was
    // reverted read the same here.
    int status() {
        return db.query(QStringLiteral("SELECT status_monitoramento FROM norax_ven.romaneio"))
            .value(0, 0)
            .toInt();
    }
    // Calls after the login: method, path and body.
    std::vector<std::string> chamadas() {
        // The handler appends from the server's side, so the copy is taken under the lock and the
        // caller can compare it freely afterwards.
        std::lock_guard trava(mutex);
        return recebidas;
    }
    // Login rows are filtered out so that row counts and indexes refer to the actions alone.
    // Ordering by id makes row 0 the oldest.
    db::Result logIntegracao() {
        return db.query(QStringLiteral(R"(
SELECT l.identificador, l.chave, l.situacao, l.json_envio, r.nome_recurso
  FROM norax_mat.integracao_log l
  JOIN norax_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso
 WHERE r.nome_recurso <> 'Authenticate'
 ORDER BY l.id_integracao_log)"));
    }

    // Guards recebidas, which the request handler writes and the tests read through chamadas().
    std::mutex mutex;
    std::vector<std::string> recebidas; // method, path and body of every call after the login
    FakeHttpServer pathfind;
    // Each entry is a path with its HTTP status and body. It is a list and not a map so that a
    // test can put an override in front of a default and erase it to get the default back.
    std::vector<std::pair<std::string, std::pair<int, std::string>>> respostas;
    std::optional<std::pair<std::string, FalhaServico>> falha; // played on that path's answer
    LogGravado log;
    ScriptedInteraction interacao;
    // Declared last, so it is destroyed first, before the log it was built with.
    std::unique_ptr<MonitoramentoViagens> monitoramento;
};

TEST_F(ViagemPathfindTest, EnviaConfirmsTheLoadingOfEveryPoiThenAsksTheReleaseOfTheFirstOrdersRoute) {
    monitoramento->btn_EnviaClick();

    // POIs by loading order, the route of the first of them; the release goes to that same route, not
    // to that of the load's lowest order number (20001, R-99).
    EXPECT_EQ(chamadas(), (std::vector<std::string>{
                              R"(POST /loading/confirm [{"idRoute":"R-88","pois":["5002","5001"]}])",
                              "POST /routes/R-88/release {}",
                          }));
    // The 202 only means that Pathfind accepted the request, so the load is in release (2) and
    // reaches 3 through a later Resolve.
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(log.textos(),
              (QStringList{
                  QStringLiteral("Integração Monitoramento de Viagens.."),
                  QStringLiteral("Enviando Carregamento dos Pedidos"),
                  QStringLiteral("Carregamento de Pedidos confirmado"),
                  QStringLiteral("Enviando Liberação de Viagem"),
                  QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para "
                                 "verificar se a Viagem foi Liberada pelo sistema de monitoramento"),
              }));
    // One row per request, in the order sent: row 0 is the confirmation and row 1 the release.
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2);
    EXPECT_EQ(linhas.value(0, "identificador").toString(),
              QStringLiteral("Confirmação de Careregamento Concluído INCLUSÃO"));
    EXPECT_EQ(linhas.value(0, "chave").toString(), QStringLiteral("700"));
    EXPECT_EQ(linhas.value(0, "json_envio").toString(),
              QStringLiteral(R"([{"idRoute":"R-88","pois":["5002","5001"]}])"));
    EXPECT_EQ(linhas.value(1, "identificador").toString(),
              QStringLiteral("Liberação de Viagem Concluído INCLUSÃO"));
    // The release has an empty object as its body, so the row keeps the URL instead. A failed
    // release stores the same URL behind "Apenas url: ".
    EXPECT_EQ(linhas.value(1, "json_envio").toString(), pathfind.url(QStringLiteral("/routes/R-88/release")));
    // An accepted release is filed under this resource and a failed one under liberarViagem,
    // although both have the same path.
    EXPECT_EQ(linhas.value(1, "nome_recurso").toString(), QStringLiteral("consultarliberacaoViagem"));
    // The secret of the login never reaches the log.
    EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM norax_mat.integracao_log "
                                      "WHERE json_envio LIKE '%uu-9f3c%' OR json_retorno LIKE '%uu-9f3c%'"))
                  .value(0, 0)
                  .toInt(),
              0);
}

// The override goes in front of the default 200 for the same path. A single recorded call shows
// that the release was not attempted, and the NULL status still reads as 0.
TEST_F(ViagemPathfindTest, AFailedConfirmationStopsTheSendAndLeavesTheLoadAsItWas) {
    respostas.insert(respostas.begin(), {"/loading/confirm", {500, R"({"error":"route closed"})"}});

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(chamadas().size(), 1u);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "
                                         R"({"error":"route closed"}, verique no console de integração)")});
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 1);
    EXPECT_EQ(linhas.value(0, "identificador").toString(),
              QStringLiteral("Confirmação de Careregamento Pendente INCLUSÃO"));
    // "(Servidor)" marks a service that answered with an error. When the connection itself fails,
    // the row says "(Falha)" instead.
    EXPECT_EQ(linhas.value(0, "situacao").toString(), QStringLiteral("Integração Pendente (Servidor)"));
    EXPECT_EQ(linhas.value(0, "nome_recurso").toString(), QStringLiteral("confirmarCarregamento"));
}

// For the release request the HTTP status decides: even a body saying DONE does not count under
// 200. The confirmation before it stands, so the load stays at 1, from where Resolve can ask for
// the release again.
TEST_F(ViagemPathfindTest, AReleaseAnsweredWith200InsteadOf202IsAFailureAndTheLoadStaysConfirmed) {
    respostas.insert(respostas.begin(), {"/routes/R-88/release", {200, R"({"status":"DONE"})"}});

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(status(), 1);
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral(R"(Atenção! Falha na Liberação da Viagem - {"status":"DONE"})")});
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2);
    EXPECT_EQ(linhas.value(1, "identificador").toString(),
              QStringLiteral("Liberação de Viagem Pendente INCLUSÃO"));
    EXPECT_EQ(linhas.value(1, "json_envio").toString(),
              QStringLiteral("Apenas url: ") + pathfind.url(QStringLiteral("/routes/R-88/release")));
    EXPECT_EQ(linhas.value(1, "nome_recurso").toString(), QStringLiteral("liberarViagem"));
}

// The stored status picks the request: 1 posts the release, 2 queries it. In a query only 200 with
// DONE moves the load to 3; PROCESSING keeps it at 2 with a highlighted line, and anything else
// keeps it at 2 with a red one.
TEST_F(ViagemPathfindTest, ResolveAsksTheReleaseOfAConfirmedLoadAndQueriesOneInRelease) {
    struct Caso {
        const char* nome;
        int antes;
        std::pair<int, std::string> resposta; // of the release or of its query
        int depois;
        std::string chamada;
        QString linha;
        CorLog cor;
    };
    // Valid JSON whose status is 100,000 arrays nested in each other. Code that recursed once per
    // level could exhaust the stack on it, and the red line must still carry the body whole.
    const std::string profundo = R"({"status":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::vector<Caso> casos = {
        {"confirmada",
         1,
         {202, "{}"},
         2,
         "POST /routes/R-88/release {}",
         QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                        "Liberada pelo sistema de monitoramento"),
         CorLog::Verde},
        {"liberada",
         2,
         {200, R"({"status":"DONE"})"},
         3,
         "GET /routes/R-88/release/status",
         QStringLiteral("Processo de Liberação de Viagem Concluído"),
         CorLog::Verde},
        {"ainda em liberação",
         2,
         {200, R"({"status":"PROCESSING"})"},
         2,
         "GET /routes/R-88/release/status",
         QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"),
         CorLog::Destaque},
        {"consulta sem status",
         2,
         {200, R"({"situacao":"DONE"})"},
         2,
         "GET /routes/R-88/release/status",
         QStringLiteral(R"(Atenção! Falha na Liberação da Viagem - {"situacao":"DONE"})"),
         CorLog::Vermelho},
        {"consulta com erro do servidor",
         2,
         {503, R"({"status":"DONE"})"},
         2,
         "GET /routes/R-88/release/status",
         QStringLiteral(R"(Atenção! Falha na Liberação da Viagem - {"status":"DONE"})"),
         CorLog::Vermelho},
        // Nested past any answer: no status is read from it, and nothing walks it level by level.
        {"consulta com status aninhado além de qualquer resposta",
         2,
         {200, profundo},
         2,
         "GET /routes/R-88/release/status",
         QStringLiteral("Atenção! Falha na Liberação da Viagem - ") + QString::fromStdString(profundo),
         CorLog::Vermelho},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        status(caso.antes);
        log.linhas.clear();
        // Recorded calls pile up over the cases, so each case checks that exactly one was added:
        // the first goes from 0 to 1, the second from 1 to 2.
        const size_t antes = chamadas().size();
        // The override must sit on the path this state will call; on the other one the default
        // answer would be served and the case would prove nothing.
        const std::string prefixo = caso.antes == 1 ? "/routes/R-88/release" : "/routes/R-88/release/status";
        respostas.insert(respostas.begin(), {prefixo, caso.resposta});

        monitoramento->btnCorrigeClick();

        respostas.erase(respostas.begin());
        const std::vector<std::string> c = chamadas();
        ASSERT_EQ(c.size(), antes + 1);
        EXPECT_EQ(c.back(), caso.chamada);
        EXPECT_EQ(status(), caso.depois);
        ASSERT_FALSE(log.linhas.isEmpty());
        // Only the last line is compared, so progress lines written before the outcome do not
        // matter.
        EXPECT_EQ(log.linhas.back().first, caso.linha);
        EXPECT_EQ(int(log.linhas.back().second), int(caso.cor));
    }
}

// The first half uses the default REVERTED answer and brings the load back to 0. The second
// repeats the action against a 409 and must leave it at 3.
TEST_F(ViagemPathfindTest, CancelaRevertsAReleasedTripAndReportsAnyOtherAnswer) {
    status(3);
    monitoramento->btnCancelaClick();
    EXPECT_EQ(chamadas().back(), "POST /routes/R-88/release/revert {}");
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(log.textos(CorLog::Verde), QStringList{QStringLiteral("Liberação de Viagem Cancelada")});
    EXPECT_EQ(logIntegracao().value(0, "identificador").toString(),
              QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO"));

    status(3);
    respostas.insert(respostas.begin(), {"/routes/R-88/release/revert", {409, R"({"status":"LOCKED"})"}});
    monitoramento->btnCancelaClick();
    EXPECT_EQ(status(), 3);
    // The log is not cleared between the halves, so a list of exactly one red line also shows that
    // the successful revert wrote none.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral(R"(statuscode: 409 error: {"status":"LOCKED"})")});
}

// The status goes from unsent to 2, then 3, then back to 0, each action starting from what the
// previous one stored. Orders 20001 and 20002 disagree on the route, so picking it by order number
// in any step would put R-99 in the list.
TEST_F(ViagemPathfindTest, EveryActionOfAMixedRouteLoadWorksOnTheRouteWhoseLoadingWasConfirmed) {
    monitoramento->btn_EnviaClick();
    monitoramento->btnCorrigeClick();
    monitoramento->btnCancelaClick();

    EXPECT_EQ(chamadas(), (std::vector<std::string>{
                              R"(POST /loading/confirm [{"idRoute":"R-88","pois":["5002","5001"]}])",
                              "POST /routes/R-88/release {}",
                              "GET /routes/R-88/release/status",
                              "POST /routes/R-88/release/revert {}",
                          }));
    EXPECT_EQ(status(), 0);
}

TEST_F(ViagemPathfindTest, ARevertAnsweredWithAnErrorStatusLeavesTheTripReleasedWhateverItsBodySays) {
    // With every order on R-88 the route choice cannot influence the result, leaving the HTTP
    // status as the only thing that varies.
    db.execute(QStringLiteral("UPDATE norax_ven.pedido SET rota_monitoramento_id = 'R-88'")); // one route
    // The body claims success each time, so a revert judged by its body alone would set the load
    // to 0. The status is put back to 3 on each pass, so that one pass cannot affect the next.
    for (const int http : {500, 503, 404}) {
        SCOPED_TRACE(http);
        status(3);
        log.linhas.clear();
        respostas.insert(respostas.begin(),
                         {"/routes/R-88/release/revert", {http, R"({"status":"REVERTED"})"}});

        monitoramento->btnCancelaClick();

        respostas.erase(respostas.begin());
        EXPECT_EQ(chamadas().back(), "POST /routes/R-88/release/revert {}");
        EXPECT_EQ(status(), 3);
        EXPECT_TRUE(log.textos(CorLog::Verde).isEmpty());
        EXPECT_EQ(log.textos(CorLog::Vermelho),
                  QStringList{QStringLiteral(R"(statuscode: %1 error: {"status":"REVERTED"})").arg(http)});
    }
}

// The empty call list shows that the guards act before any of these requests is sent. The log is
// kept across the three clicks, so the red lines appear in click order: cancel and send at status
// 2, then resolve at status 0.
TEST_F(ViagemPathfindTest, TheStateOfTheLoadGuardsEachAction) {
    // A load not released cannot be reverted; one in release or released cannot be sent again.
    status(2);
    monitoramento->btnCancelaClick();
    monitoramento->btn_EnviaClick();
    status(0);
    monitoramento->btnCorrigeClick();
    EXPECT_TRUE(chamadas().empty());
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              (QStringList{QStringLiteral("Atenção viagem não liberada!"),
                           QStringLiteral("Viagem em Liberação, utilize a opção Resolve"),
                           QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia")}));
}

TEST_F(ViagemPathfindTest, AnUnreachablePathfindLosesNothing) {
    monitoramento->btn_EnviaClick(); // the token is taken while the service is up
    // The send left the load at 2, where Resolve would only query. Setting it to 1 makes Resolve
    // post the release.
    status(1);
    pathfind.stop();
    log.linhas.clear();

    monitoramento->btnCorrigeClick();

    EXPECT_EQ(status(), 1);
    // Nothing follows the dash because no answer arrived and there is no body to quote.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral("Atenção! Falha na Liberação da Viagem - ")});
    const db::Result linhas = logIntegracao();
    // The successful send has already written its own rows, so the row of the failed release is
    // the last one.
    EXPECT_EQ(linhas.value(linhas.rowCount() - 1, "situacao").toString(),
              QStringLiteral("Integração Pendente (Falha)"));
}

// The release of a confirmed load failing in every way. Pathfind's answer is its status: a body cut
// or of other kinds under a whole 202 is still a release. Whatever reached no whole answer leaves the
// load confirmed, with the red line and its pending row.
TEST_F(ViagemPathfindTest, EveryFailureOfTheReleaseLeavesTheLoadConfirmed) {
    // The refused connection last: the stopped fake does not start again.
    std::vector<FalhaServico> falhas = falhasServico();
    // Moves the first element to the end, as [a, b, c] becomes [b, c, a]. This relies on
    // falhasServico() listing the refused connection first.
    std::rotate(falhas.begin(), falhas.begin() + 1, falhas.end());
    for (const FalhaServico f : falhas) {
        SCOPED_TRACE(nomeFalha(f));
        // Each failure starts from a fresh fixture. The pair balances with the framework's own
        // calls: its SetUp is undone on the first pass, and its TearDown closes the last one.
        // Recorded calls are not cleared by this, but the test does not read them.
        TearDown();
        SetUp();
        // Set after SetUp, which builds a new object; a limit set earlier would be lost with the
        // old one.
        monitoramento->tempoLimiteSegundos = f == FalhaServico::CorpoSemFim ? 20 : 1;
        monitoramento->btn_EnviaClick(); // the token, taken while the service answers
        status(1);
        // Removes the rows of the preparatory send, so that the single row expected below can only
        // come from Resolve.
        db.execute(QStringLiteral("DELETE FROM norax_mat.integracao_log"));
        log.linhas.clear();
        // A refused connection needs the server to be down. The other failures are played by the
        // running handler, on the release path only.
        if (f == FalhaServico::ConexaoRecusada)
            pathfind.stop();
        else
            falha = {{"/routes/R-88/release", f}};

        monitoramento->btnCorrigeClick();

        falha.reset();
        // In these two cases the 202 itself arrives and only the body is damaged. The release is
        // judged by the status, so the load moves to 2 without a red line.
        const bool liberada = f == FalhaServico::CorpoTruncado || f == FalhaServico::TiposErrados;
        EXPECT_EQ(status(), liberada ? 2 : 1);
        const db::Result linhas = logIntegracao();
        ASSERT_EQ(linhas.rowCount(), 1);
        if (liberada) {
            EXPECT_TRUE(log.textos(CorLog::Vermelho).isEmpty());
            EXPECT_EQ(linhas.value(0, "identificador").toString(),
                      QStringLiteral("Liberação de Viagem Concluído INCLUSÃO"));
            continue;
        }
        ASSERT_EQ(log.textos(CorLog::Vermelho).size(), 1);
        // Only the fixed beginning is compared, since what follows the dash depends on how much of
        // an answer arrived. The same holds for the suffix of situacao below.
        EXPECT_TRUE(log.textos(CorLog::Vermelho)[0].startsWith(
            QStringLiteral("Atenção! Falha na Liberação da Viagem - ")));
        EXPECT_EQ(linhas.value(0, "identificador").toString(),
                  QStringLiteral("Liberação de Viagem Pendente INCLUSÃO"));
        EXPECT_EQ(linhas.value(0, "nome_recurso").toString(), QStringLiteral("liberarViagem"));
        EXPECT_TRUE(linhas.value(0, "situacao").toString().startsWith(QStringLiteral("Integração Pendente")));
    }
}

// The window works through its own monitoring object, not the fixture's, but on the same database
// and server. The status read after each click therefore shows that the button reached its action:
// 2, then 3, then 0.
TEST_F(ViagemPathfindTest, TheWindowOpenedOnTheLoadSendsResolvesAndCancelsFromItsButtons) {
    TF_IntegracaoMonitoramentoViagens janela(db);
    janela.monitoramento().vCodigoEmpresa = 2;
    janela.monitoramento().vSequencialRomaneio = 700;
    janela.show();

    janela.btn_Envia->click();
    EXPECT_EQ(status(), 2);
    janela.btnCorrige->click();
    EXPECT_EQ(status(), 3);
    janela.btnCancela->click();
    EXPECT_EQ(status(), 0);
    // Lets queued events run before the memo is read.
    QApplication::processEvents();
    // Trimmed so that a trailing line break does not defeat the endsWith check.
    const QString memo = janela.memoRetorno->toPlainText().trimmed();
    EXPECT_TRUE(memo.contains(QStringLiteral("Processo de Liberação de Viagem Concluído")))
        << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Liberação de Viagem Cancelada"))) << memo.toStdString();
    // The whole list is compared: over the three clicks only the cancellation asked for
    // confirmation, and it asked once.
    EXPECT_EQ(interacao.texts(ScriptedInteraction::Kind::Confirmation),
              QStringList{QStringLiteral("Atenção! Confirma o cancelamento?!")});
}

} // namespace
