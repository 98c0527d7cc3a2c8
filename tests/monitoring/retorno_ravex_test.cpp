// Ravex 2.0 route retrieval: each route Ravex computed becomes a load with its orders attached.
#include "monitoring/ravex_fixture.h"

#include "platform/workstation_clock.h"
#include "support/filhos_concorrentes.h"
#include "support/morte_aleatoria.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Company 1's orders 10001 and 10002 plus: 10003 free, 10004 cancelled, 10005 already on load 700,
// and 20001 of company 2. Route resources at the fake; the retrieval pointer at 14/12/2026 06:00, the
// clock less than a day later (one day asked of Ravex).
class RetornoRavexTest : public RavexTest {
protected:
    // The base setup comes first, since these orders refer to its company and clients. It also
    // opens the window, so the two route resources are inserted with the window already open.
    void SetUp() override {
        RavexTest::SetUp();
        db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Outra Empresa Ltda');
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (700, 1);
INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, codigo_cliente, data_emissao, fechado, situacao, sequencial_romaneio)
VALUES (10003, 1, 1001, '2026-12-09', 1, 'L', NULL),
       (10004, 1, 1001, '2026-12-09', 1, 'C', NULL),
       (10005, 1, 1005, '2026-12-09', 1, 'L', 700),
       (20001, 2, 1001, '2026-12-09', 1, 'L', NULL);
INSERT INTO norax_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, ponteiro_integracao)
VALUES (20, 10, 'obterRotas', '/rotas?', '2026-12-14 06:00:00'),
       (21, 10, 'obterItensRota', '/roteiro/:id_rota/pedidos', NULL);
)SQL"));
        // The clock stands 23 h 40 min 12 s after the pointer, so a single one-day request covers
        // the gap. Tests that need more days replace the clock again after this.
        relogio::substitui([] { return QDateTime(QDate(2026, 12, 15), QTime(5, 40, 12)); });
    }
    void TearDown() override {
        // Removes the replacement clock so that it does not outlive the test and reach the next
        // one in the process.
        relogio::substitui({});
        RavexTest::TearDown();
    }

    // The id and distance go in unquoted, so the caller chooses the JSON type: 48250 gives a
    // number and "12750,0" with its own quotes gives a string. The plate is quoted here. The id is
    // also placed inside the description, so an id carrying quotes would break the JSON; such
    // cases write their route by hand.
    static std::string rota(const std::string& id, const std::string& placa, const std::string& distancia) {
        return R"({"id":)" + id + R"(,"descricao":"Rota )" + id + R"(","distanciaAjustadaemMetros":)" +
               distancia + R"(,"veiculo":{"id":7001,"placa":")" + placa + R"("}})";
    }
    // Three different numbers are kept apart: for id 1 the element is 1, the service's order is
    // 401, and only numero holds our order number. The number is quoted here, while the loading
    // position goes in raw so that a caller can pass null.
    static std::string pedido(int id, const std::string& numero, const std::string& ordem) {
        return R"({"id":)" + std::to_string(id) + R"(,"pedido":{"id":)" + std::to_string(400 + id) +
               R"(,"numero":")" + numero + R"(","ordemCarregamento":)" + ordem + "}}";
    }
    // Puts a comma before each element but the first, so an empty list gives "data":[] and stays
    // valid JSON.
    static std::string lista(const std::vector<std::string>& itens) {
        std::string corpo = R"({"success":true,"data":[)";
        for (size_t i = 0; i < itens.size(); ++i)
            corpo += (i ? "," : "") + itens[i];
        return corpo + R"(],"errors":[]})";
    }
    // The script matches on the beginning of the request, so it answers whatever dates follow. A
    // longer beginning, with the start date, lets a test answer one day differently.
    void rotas(const std::vector<std::string>& lista_) { ravex.roteiro("/rotas", {200, lista(lista_)}); }
    // The closing slash ends the id, so the orders scripted for route 9101 cannot also answer for
    // an id such as 91010.
    void itens(const std::string& rota, const std::vector<std::string>& lista_) {
        ravex.roteiro("/roteiro/" + rota + "/", {200, lista(lista_)});
    }

    void processaRetorno() { monitoramento->btnProcessaRetornoClick(); }

    // The inner join leaves out loads without a retrieval record, so load 700 from the setup does
    // not show up. The two aggregates are null when a load has no orders. A null position or plate
    // would make the whole joined text null and string_agg would skip that order, so an order
    // listed here has both values. Rows come in route id order, which is what the row indexes in
    // the tests mean.
    db::Result romaneios() {
        return db.query(QStringLiteral(R"(
SELECT r.sequencial_romaneio, r.id_integracao_ravex, r.codigo_veiculo, r.km_final, r.liberado, r.expedido,
       r.tipo_transporte, r.local_expedicao, r.codigo_modalidade_frete, r.frete, r.usuario_visto,
       t.nome_arquivo, t.situacao, t.codigo_empresa,
       (SELECT string_agg(p.sequencial_pedido::text, ',' ORDER BY p.sequencial_pedido)
          FROM norax_ven.pedido p WHERE p.sequencial_romaneio = r.sequencial_romaneio) AS pedidos,
       (SELECT string_agg(rp.sequencial_pedido || ':' || rp.ordem_carregamento || ':' || rp.placa, ','
                          ORDER BY rp.sequencial_pedido)
          FROM norax_ven.retorno_roteirizador_pedido rp
         WHERE rp.id_retorno_roteirizador = r.id_retorno_roteirizador) AS retorno_pedidos
  FROM norax_ven.romaneio r
  JOIN norax_ven.retorno_roteirizador t ON t.id_retorno_roteirizador = r.id_retorno_roteirizador
 ORDER BY r.id_integracao_ravex)"));
    }
    // Formatted by the database, so the comparison is on plain text to the second and does not
    // depend on how a timestamp is converted on the client.
    QString ponteiro() {
        return db
            .query(QStringLiteral("SELECT to_char(ponteiro_integracao, 'DD/MM/YYYY HH24:MI:SS') "
                                  "FROM norax_mat.integracao_recurso WHERE id_integracao_recurso = 20"))
            .value(0, 0)
            .toString();
    }
    // Lists the requests in the order received. The token request is not among them: the first
    // test uses a bearer token and still sees just its three GETs.
    std::vector<std::string> caminhos() {
        std::vector<std::string> c;
        for (const auto& r : ravex.chamadas())
            c.push_back(r.method + " " + r.target);
        return c;
    }
};

TEST_F(RetornoRavexTest, EachRouteBecomesAReleasedLoadWithItsOrdersAndThePointerMoves) {
    // Neither plate is written as it is stored (RTA-1234 and BRA2E19), so the vehicle must be
    // found without regard to separators. The second distance is text with a decimal comma, which
    // the service may send in place of a number.
    rotas({rota("9101", "RTA 1234", "48250"), rota("9102", "BRA-2E19", R"("12750,0")")});
    itens("9101", {pedido(1, "10002", "1"), pedido(2, "10001", "2")});
    // A null loading position is accepted and stored as 0, as the 10003:0 checked further down
    // shows.
    itens("9102", {pedido(3, "10003", "null")});

    processaRetorno();

    // The request spans a full day from the pointer, so its end, 06:00, lies past the clock's
    // 05:40:12. The pointer must still stop at the clock, as checked at the end: moving it to
    // 06:00 would skip routes created in the minutes between.
    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{
                  "GET /rotas?pDataInicial=2026-12-14T06:00:00.000Z&pDataFinal=2026-12-15T06:00:00.000Z",
                  "GET /roteiro/9101/pedidos", "GET /roteiro/9102/pedidos"}));
    EXPECT_EQ(ravex.chamadas()[0].header("Authorization"), "Bearer " + ravex.ultimoToken());
    const db::Result r = romaneios();
    ASSERT_EQ(r.rowCount(), 2);
    // The approving user is compared with the database session's user, so the test does not depend
    // on which login runs it.
    const QString usuario = db.query(QStringLiteral("SELECT session_user")).value(0, 0).toString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.value(i, QStringLiteral("liberado")).toInt(), 1);
        EXPECT_EQ(r.value(i, QStringLiteral("expedido")).toInt(), 0);
        EXPECT_EQ(r.value(i, QStringLiteral("tipo_transporte")).toString(), QStringLiteral("PR"));
        EXPECT_EQ(r.value(i, QStringLiteral("local_expedicao")).toString(), QStringLiteral("L"));
        EXPECT_EQ(r.value(i, QStringLiteral("codigo_modalidade_frete")).toString(), QStringLiteral("0"));
        EXPECT_EQ(r.value(i, QStringLiteral("frete")).toString(), QStringLiteral("E"));
        EXPECT_EQ(r.value(i, QStringLiteral("usuario_visto")).toString(), usuario);
        EXPECT_EQ(r.value(i, QStringLiteral("nome_arquivo")).toString(),
                  QStringLiteral("Retorno Integração RAVEX"));
        EXPECT_EQ(r.value(i, QStringLiteral("situacao")).toString(), QStringLiteral("F"));
    }
    EXPECT_EQ(r.value(0, QStringLiteral("id_integracao_ravex")).toInt(), 9101);
    EXPECT_EQ(r.value(0, QStringLiteral("codigo_veiculo")).toInt(), 1);
    // Ravex gives metres and the load holds kilometres: 48250 / 1000 = 48.25, and "12750,0" below
    // becomes 12.75.
    EXPECT_DOUBLE_EQ(r.value(0, QStringLiteral("km_final")).toDouble(), 48.25);
    EXPECT_EQ(r.value(0, QStringLiteral("pedidos")).toString(), QStringLiteral("10001,10002"));
    // The retrieval record keeps the plate as the service wrote it, with its space, while the load
    // itself holds the vehicle code found from it. The positions follow the answer, so 10001 has 2
    // although it sorts first.
    EXPECT_EQ(r.value(0, QStringLiteral("retorno_pedidos")).toString(),
              QStringLiteral("10001:2:RTA 1234,10002:1:RTA 1234"));
    EXPECT_EQ(r.value(1, QStringLiteral("codigo_veiculo")).toInt(), 3);
    EXPECT_DOUBLE_EQ(r.value(1, QStringLiteral("km_final")).toDouble(), 12.75);
    EXPECT_EQ(r.value(1, QStringLiteral("retorno_pedidos")).toString(), QStringLiteral("10003:0:BRA-2E19"));
    EXPECT_EQ(monitoramento->vRomaneiosCriados.size(), 2);

    EXPECT_EQ(log.textos(CorLog::Verde), (QStringList{QStringLiteral("Roteirização id: 9101 concluída..."),
                                                      QStringLiteral("Roteirização id: 9102 concluída...")}));
    EXPECT_TRUE(log.textos(CorLog::Vermelho).isEmpty());
    const db::Result l = logIntegracao();
    // The row for the route list is written after those of the orders, so it is the last one. It
    // stands for the whole list: its text names the last route, 9102, and its key is the first,
    // 9101.
    const int ultima = l.rowCount() - 1;
    EXPECT_EQ(l.value(ultima, QStringLiteral("nome_recurso")).toString(), QStringLiteral("obterRotas"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("identificador")).toString(),
              QStringLiteral("Roteirização id: 9102 concluída... INCLUSÃO"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("chave")).toString(), QStringLiteral("9101"));
    // Each comparison adds 0 or 1. Three is one concluded row per order, two of the first route
    // and one of the second, not one per route.
    int itensConcluidos = 0;
    for (int i = 0; i < l.rowCount(); ++i)
        itensConcluidos += l.value(i, QStringLiteral("identificador")).toString() ==
                           QStringLiteral("Atualização de Ítens Rotas Concluído INCLUSÃO");
    EXPECT_EQ(itensConcluidos, 3);
    EXPECT_EQ(ponteiro(), QStringLiteral("15/12/2026 05:40:12"));
}

TEST_F(RetornoRavexTest, AnEmptyAnswerIsLoggedAndMovesThePointer) {
    // No route list is scripted, so the fake's default answer brings no routes. This is a success:
    // the pointer moves, and the next retrieval does not ask again for the time already covered.
    processaRetorno();

    EXPECT_TRUE(romaneios().isEmpty());
    EXPECT_EQ(log.textos(CorLog::Destaque),
              QStringList{QStringLiteral("Nenhuma Roteirização Disponível...")});
    const db::Result l = logIntegracao();
    ASSERT_EQ(l.rowCount(), 2); // the token, then the retrieval
    // The two spaces after "id:" are right: the route id that belongs between them is empty when
    // no route came.
    EXPECT_EQ(l.value(1, QStringLiteral("identificador")).toString(),
              QStringLiteral("Roteirização id:  concluída... INCLUSÃO"));
    EXPECT_EQ(l.value(1, QStringLiteral("resolve_integracao")).toInt(), 0);
    EXPECT_EQ(ponteiro(), QStringLiteral("15/12/2026 05:40:12"));
    EXPECT_FALSE(monitoramento->houveFalha());
}

// Refused orders (another company's one is refused every time) are listed and logged as pending;
// the route keeps the others, the routes after it are retrieved too, and the pointer moves.
TEST_F(RetornoRavexTest, RefusedOrdersAreListedAndTheRetrievalGoesOnToTheEnd) {
    // The first route mixes one good order with four refused for different causes: 20001 belongs
    // to company 2, 10005 is already on load 700, 10004 is cancelled and 99999 does not exist. The
    // good one is fourth, so it is reached only if a refusal does not end the loop.
    rotas({rota("9101", "RTA1234", "1000"), rota("9102", "KLM-3456", "2000")});
    itens("9101", {pedido(1, "20001", "1"), pedido(2, "10005", "2"), pedido(3, "10004", "3"),
                   pedido(4, "10001", "4"), pedido(5, "99999", "5")});
    itens("9102", {pedido(6, "10002", "1")});

    processaRetorno();

    const db::Result r = romaneios();
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(0, QStringLiteral("pedidos")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(r.value(1, QStringLiteral("id_integracao_ravex")).toInt(), 9102);
    EXPECT_EQ(r.value(1, QStringLiteral("pedidos")).toString(), QStringLiteral("10002"));
    EXPECT_EQ(monitoramento->vRomaneiosCriados.size(), 2);
    // The messages follow the order of the answer. An order that does not exist gets the same text
    // as one of another company, so that text opens and closes the list.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              (QStringList{QStringLiteral("Pedido não é da empresa corrente"),
                           QStringLiteral("Pedido já está vinculado a um romaneio"),
                           QStringLiteral("Pedido cancelado"),
                           QStringLiteral("Pedido não é da empresa corrente")}));
    // Only the complete route is reported as concluded.
    EXPECT_EQ(log.textos(CorLog::Verde), QStringList{QStringLiteral("Roteirização id: 9102 concluída...")});
    ASSERT_EQ(monitoramento->vPedidosRecusados.size(), 4);
    // Index 1 is the second refusal, order 10005. The plate is kept with it as the service sent
    // it, without the stored hyphen.
    EXPECT_EQ(monitoramento->vPedidosRecusados[1].pedido, 10005);
    EXPECT_EQ(monitoramento->vPedidosRecusados[1].placa, QStringLiteral("RTA1234"));
    // A refusal must leave the order as it was: 20001 stays without a load here, and 10005 below
    // stays on load 700.
    EXPECT_TRUE(escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido "
                                           "WHERE sequencial_pedido = 20001"))
                    .isNull());
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido "
                                         "WHERE sequencial_pedido = 10005"))
                  .toInt(),
              700);
    EXPECT_EQ(ponteiro(), QStringLiteral("15/12/2026 05:40:12"));
    // Each refused order has its own pending row, marked for the console to resolve, while the
    // route list still has a single row however many routes it brought.
    int pendentes = 0, rotasLogadas = 0;
    const db::Result l = logIntegracao();
    for (int i = 0; i < l.rowCount(); ++i) {
        if (l.value(i, QStringLiteral("identificador")).toString() ==
            QStringLiteral("Atualização de Ítens Rotas Pendente INCLUSÃO")) {
            ++pendentes;
            EXPECT_EQ(l.value(i, QStringLiteral("resolve_integracao")).toInt(), 1);
        }
        rotasLogadas += l.value(i, QStringLiteral("nome_recurso")).toString() == QStringLiteral("obterRotas");
    }
    EXPECT_EQ(pendentes, 4);
    EXPECT_EQ(rotasLogadas, 1);
    // Refusals do not count as an interruption, in contrast to the failures tested further down,
    // which stop the run and hold the pointer.
    EXPECT_FALSE(monitoramento->acaoInterrompida());
}

// An order that cannot be read in the middle of a route: nothing of the route stays, and the next
// retrieval imports it whole.
TEST_F(RetornoRavexTest, ARouteCutShortInTheMiddleIsImportedWholeByTheNextRetrieval) {
    rotas({rota("9101", "RTA1234", "1000")});
    // The number that cannot be read is second, so 10001 has already been handled when the route
    // fails. That makes the test prove an undo, not just an early stop.
    itens("9101", {pedido(1, "10001", "1"), pedido(2, "abc", "2"), pedido(3, "10002", "3")});

    processaRetorno();

    EXPECT_TRUE(romaneios().isEmpty());
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")).toInt(), 0);
    EXPECT_TRUE(escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido "
                                           "WHERE sequencial_pedido = 10001"))
                    .isNull());
    EXPECT_EQ(ponteiro(), QStringLiteral("14/12/2026 06:00:00"));

    // Replaces the script of the same route with readable numbers. The new window starts without
    // the failed run's state, so only what is in the database can influence the second retrieval.
    itens("9101", {pedido(1, "10001", "1"), pedido(2, "10003", "2"), pedido(3, "10002", "3")});
    monitoramento = novoMonitoramento();
    processaRetorno();

    const db::Result r = romaneios();
    ASSERT_EQ(r.rowCount(), 1);
    // 10001 is accepted again: had its link survived the failure, it would now be refused as
    // already on a load.
    EXPECT_EQ(r.value(0, QStringLiteral("pedidos")).toString(), QStringLiteral("10001,10002,10003"));
    EXPECT_EQ(ponteiro(), QStringLiteral("15/12/2026 05:40:12"));
}

// Retrievals more than a day apart ask Ravex each day in turn up to now; a day that fails keeps the
// days before it and leaves the pointer at its start.
TEST_F(RetornoRavexTest, RetrievalsDaysApartAskEachDayInTurn) {
    // From the pointer, 14/12 06:00, to this clock is three days and a bit, so four requests are
    // due, starting on the 14th, 15th, 16th and 17th. The first run gets one good day and then
    // fails on the second.
    relogio::substitui([] { return QDateTime(QDate(2026, 12, 17), QTime(7, 40, 12)); });
    ravex.roteiro("/rotas?pDataInicial=2026-12-14T06:00:00.000Z",
                  {200, lista({rota("9101", "RTA1234", "1")})});
    ravex.roteiro("/rotas?pDataInicial=2026-12-15T06:00:00.000Z", {500, R"({"message":"erro interno"})"});
    itens("9101", {pedido(1, "10001", "1")});

    processaRetorno();

    EXPECT_EQ(romaneios().rowCount(), 1);
    // The end of the day that worked is the start of the day that failed. The good day is
    // therefore not asked for again, and the failed one is.
    EXPECT_EQ(ponteiro(), QStringLiteral("15/12/2026 06:00:00"));
    EXPECT_TRUE(monitoramento->acaoInterrompida());

    // Now the 15th answers and the 17th has a route. The 16th stays unscripted and brings none, so
    // the run must also pass over an empty day in the middle.
    ravex.roteiro("/rotas?pDataInicial=2026-12-15T06:00:00.000Z",
                  {200, lista({rota("9102", "BRA2E19", "1")})});
    ravex.roteiro("/rotas?pDataInicial=2026-12-17T06:00:00.000Z",
                  {200, lista({rota("9103", "KLM3456", "1")})});
    itens("9102", {pedido(2, "10002", "1")});
    itens("9103", {pedido(3, "10003", "1")});
    // The fake keeps the requests of both runs, so the count taken here marks where the second one
    // begins.
    const size_t antes = caminhos().size();
    monitoramento = novoMonitoramento();
    processaRetorno();

    std::vector<std::string> rotasPedidas;
    // rfind with position 0 looks at the beginning of the text only, so this keeps the route lists
    // and drops the requests for each route's orders.
    for (size_t i = antes; i < caminhos().size(); ++i)
        if (caminhos()[i].rfind("GET /rotas", 0) == 0)
            rotasPedidas.push_back(caminhos()[i]);
    EXPECT_EQ(rotasPedidas,
              (std::vector<std::string>{
                  "GET /rotas?pDataInicial=2026-12-15T06:00:00.000Z&pDataFinal=2026-12-16T06:00:00.000Z",
                  "GET /rotas?pDataInicial=2026-12-16T06:00:00.000Z&pDataFinal=2026-12-17T06:00:00.000Z",
                  "GET /rotas?pDataInicial=2026-12-17T06:00:00.000Z&pDataFinal=2026-12-18T06:00:00.000Z"}));
    const db::Result r = romaneios();
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(2, QStringLiteral("pedidos")).toString(), QStringLiteral("10003"));
    // The last request reaches 18/12 06:00, past the clock, so the pointer takes the clock's time
    // instead of the end of that day.
    EXPECT_EQ(ponteiro(), QStringLiteral("17/12/2026 07:40:12"));
    EXPECT_FALSE(monitoramento->acaoInterrompida());
}

TEST_F(RetornoRavexTest, AnUnknownPlateIsRecordedAndEndsTheRetrievalKeepingTheRoutesBefore) {
    // The unknown plate is on the middle route. The route before it must stay, and the one after
    // it, though complete and with a known plate, must not be imported.
    rotas({rota("9101", "RTA-1234", "1000"), rota("9102", "ZZZ-9999", "2000"),
           rota("9103", "BRA2E19", "3000")});
    itens("9101", {pedido(1, "10001", "1")});
    itens("9103", {pedido(2, "10002", "1")});
    // An inactive vehicle with the plate does not count.
    db.execute(
        QStringLiteral("INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo) "
                       "VALUES (9, 'ZZZ 9999', 'I')"));

    processaRetorno();

    const db::Result r = romaneios();
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("pedidos")).toString(), QStringLiteral("10001"));
    const db::Result inconsistencia = db.query(QStringLiteral(
        "SELECT descricao_inconsistencia, placa, sequencial_pedido, codigo_empresa, sequencial_romaneio "
        "FROM norax_ven.retorno_roteirizador_inconsis"));
    ASSERT_EQ(inconsistencia.rowCount(), 1);
    EXPECT_EQ(inconsistencia.value(0, 0).toString(), QStringLiteral("Veículo não cadastrado."));
    EXPECT_EQ(inconsistencia.value(0, 1).toString(), QStringLiteral("ZZZ-9999"));
    // toInt() also gives 0 for a null, so this accepts either. The problem concerns the vehicle
    // and no particular order.
    EXPECT_EQ(inconsistencia.value(0, 2).toInt(), 0);
    EXPECT_EQ(inconsistencia.value(0, 3).toInt(), 1);
    // The record carries a load number higher than that of the load kept, although just one load
    // was created: a number had already been taken for the failing route.
    EXPECT_GT(inconsistencia.value(0, 4).toLongLong(),
              r.value(0, QStringLiteral("sequencial_romaneio")).toLongLong());
    EXPECT_EQ(log.textos(CorLog::Vermelho).last(),
              QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"));
    // The last request is for the first route's orders. The plate is checked before the orders are
    // asked for, so neither 9102 nor 9103 reaches the service.
    EXPECT_EQ(caminhos().back(), "GET /roteiro/9101/pedidos");
    EXPECT_EQ(ponteiro(), QStringLiteral("14/12/2026 06:00:00"));
}

// Failures of the answer: what the routes before it committed stays, nothing of the failing route
// is written, the pointer stays and the retrieval ends with a red line.
TEST_F(RetornoRavexTest, FailuresKeepWhatWasCommittedAndWriteNothingOfTheFailingRoute) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        // Serves both as the number of loads and as the number of retrieval records, since each
        // route that is kept has one of each.
        int romaneios;
        // Compared as a beginning, so a case may leave out the part of the message that varies.
        QString ultimaVermelha;
        // What the failure's log row keeps as the answer, when the case has a reason of its own.
        QString motivo = {};
    };
    // The third route is left without orders because each case scripts its own failure there. The
    // fourth has a good order, so a run that wrongly went on would show up as a third load.
    const auto cincoRotas = [this] {
        rotas({rota("9101", "RTA1234", "1"), rota("9102", "RTA1234", "1"), rota("9103", "RTA1234", "1"),
               rota("9104", "RTA1234", "1"), rota("9105", "RTA1234", "1")});
        itens("9101", {pedido(1, "10001", "1")});
        itens("9102", {pedido(2, "10002", "1")});
        itens("9104", {pedido(3, "10003", "1")});
    };
    // The distance "48.250" is refused while "12750,0" is accepted in the first test: the comma is
    // the decimal mark in such text, and a point could be taken for either a decimal or a
    // thousands mark.
    const std::vector<Caso> casos{
        {"answer 500",
         [this] {
             ravex.roteiro("/rotas", {500, R"({"message":"erro interno"})"});
         },
         0, QStringLiteral("Atenção! Falha na Atualização de Rotas")},
        {"time-out on the third of five routes",
         [&] {
             // The call gets no answer in time, so the place in the red line where the service's
             // answer is quoted stays empty: "- , verifique". The refused token below has a body,
             // and its text fills that place.
             cincoRotas();
             ravex.roteiro("/roteiro/9103/", {200, "{}", 11});
         },
         2,
         QStringLiteral(
             "Atenção! Falha na Atualização de Ítens Rotas - , verifique no console de integração")},
        {"token refused in the middle",
         [&] {
             cincoRotas();
             ravex.roteiro("/roteiro/9103/", {401, R"({"message":"Authorization has been denied"})"});
         },
         2,
         QStringLiteral(
             "Atenção! Falha na Atualização de Ítens Rotas - {\"message\":\"Authorization has been "
             "denied\"}, verifique no console de integração")},
        {"route without its distance",
         [this] {
             // Written by hand because rota() always includes a distance. The first route is
             // complete and committed, so the expected count is 1 and not 0.
             rotas({rota("9101", "RTA1234", "1"), R"({"id":9102,"veiculo":{"placa":"RTA1234"}})"});
             itens("9101", {pedido(1, "10001", "1")});
         },
         1, QStringLiteral("Atenção! Falha na Atualização de Rotas")},
        {"distance with a point", [this] { rotas({rota("9101", "RTA1234", R"("48.250")")}); }, 0,
         QStringLiteral("Atenção! Falha na Atualização de Rotas")},
        {"order element without its order",
         [this] {
             // The good order comes first, so the route fails after work has begun on it. No load
             // may remain, not even one with just 10001.
             rotas({rota("9101", "RTA1234", "1")});
             itens("9101", {pedido(1, "10001", "1"), R"({"id":2})"});
         },
         0, QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ")},
        // Qt reads "NaN" and "inf" as numbers; the service's route id and order number are not.
        {"route id NaN",
         [this] {
             rotas({rota("9101", "RTA1234", "1"),
                    R"({"id":"NaN","distanciaAjustadaemMetros":1,"veiculo":{"placa":"RTA1234"}})"});
             itens("9101", {pedido(1, "10001", "1")});
         },
         1, QStringLiteral("Atenção! Falha na Atualização de Rotas")},
        // An id the load's 15-digit column would round into another route's, or could not hold.
        {"route id with a fraction",
         [this] {
             // With the decimal comma this reads as 9102.5, a valid number that is no valid id.
             // Orders are scripted for 9102, so cutting the fraction off would find them and give
             // a second load.
             rotas({rota("9101", "RTA1234", "1"),
                    R"({"id":"9102,5","distanciaAjustadaemMetros":1,"veiculo":{"placa":"RTA1234"}})"});
             itens("9101", {pedido(1, "10001", "1")});
             itens("9102", {pedido(2, "10002", "1")});
         },
         1, QStringLiteral("Atenção! Falha na Atualização de Rotas"),
         QStringLiteral("id da rota inválido: \"9102,5\"")},
        {"route id past 15 digits",
         [this] {
             // The id is a JSON number here, not text. The reason in the log shows it as 1e+20,
             // the number written out again and not the characters received.
             rotas({rota("9101", "RTA1234", "1"),
                    R"({"id":1e20,"distanciaAjustadaemMetros":1,"veiculo":{"placa":"RTA1234"}})"});
             itens("9101", {pedido(1, "10001", "1")});
         },
         1, QStringLiteral("Atenção! Falha na Atualização de Rotas"),
         QStringLiteral("id da rota inválido: \"1e+20\"")},
        {"order number inf",
         [this] {
             rotas({rota("9101", "RTA1234", "1")});
             itens("9101", {pedido(1, "inf", "1")});
         },
         0, QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The framework has already run SetUp once, so each case first takes that down and builds
        // its own, and the last one is taken down by the framework. The fake and the log are
        // members and are not rebuilt: red lines of earlier cases are still there, which is why
        // only the last is compared.
        TearDown();
        SetUp();
        caso.prepara();
        processaRetorno();
        const db::Result r = romaneios();
        EXPECT_EQ(r.rowCount(), caso.romaneios);
        // A load without orders would be half a route, so each one kept must have some.
        for (int i = 0; i < r.rowCount(); ++i)
            EXPECT_FALSE(r.value(i, QStringLiteral("pedidos")).isNull());
        // Counted in the table itself, because romaneios() joins it to the loads and would hide a
        // record left behind without one.
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador"))
                      .value(0, 0)
                      .toInt(),
                  caso.romaneios);
        // Must stop the case here: last() on an empty list is invalid.
        ASSERT_FALSE(log.textos(CorLog::Vermelho).isEmpty());
        EXPECT_TRUE(log.textos(CorLog::Vermelho).last().startsWith(caso.ultimaVermelha))
            << log.textos(CorLog::Vermelho).last().toStdString();
        EXPECT_EQ(ponteiro(), QStringLiteral("14/12/2026 06:00:00"));
        EXPECT_TRUE(monitoramento->houveFalha());
        // The failure leaves its row for the integration console.
        const db::Result l = logIntegracao();
        ASSERT_GT(l.rowCount(), 0);
        EXPECT_EQ(l.value(l.rowCount() - 1, QStringLiteral("resolve_integracao")).toInt(), 1);
        if (!caso.motivo.isEmpty())
            EXPECT_EQ(l.value(l.rowCount() - 1, QStringLiteral("json_retorno")).toString(), caso.motivo);
    }
}

// The route list, or the orders of the second of three routes, failing in every way: the routes
// before it stay committed, nothing of the failing one is written, the pointer stays, and the
// failure is on the log and in the integration log.
TEST_F(RetornoRavexTest, EveryServiceFailureKeepsTheRoutesBeforeAndWritesNothingOfTheFailingOne) {
    // A place where the service can fail, with the beginning of the path that is made to fail, the
    // number of routes expected to survive and the start of the red line. The number also tells
    // whether earlier calls have to succeed first.
    struct Ponto {
        const char* nome;
        std::string caminho;
        int romaneios;
        QString vermelha;
    };
    const Ponto pontos[] = {
        {"route list", "/rotas", 0, QStringLiteral("Atenção! Falha na Atualização de Rotas")},
        {"orders of the second route", "/roteiro/9102/", 1,
         QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ")},
    };
    for (const Ponto& ponto : pontos) {
        for (const FalhaServico falha : falhasServico()) {
            // A refused connection refuses every call: played at the first one only.
            if (falha == FalhaServico::ConexaoRecusada && ponto.romaneios > 0)
                continue;
            SCOPED_TRACE(std::string(ponto.nome) + ": " + nomeFalha(falha));
            TearDown();
            SetUp();
            // Small, so that the table stays quick; enough for the endless body to reach its cap.
            monitoramento->tempoLimiteSegundos = falha == FalhaServico::CorpoSemFim ? 20 : 1;
            const std::vector<std::string> tresRotas{
                rota("9101", "RTA1234", "1"), rota("9102", "RTA1234", "1"), rota("9103", "RTA1234", "1")};
            rotas(tresRotas);
            itens("9101", {pedido(1, "10001", "1")});
            itens("9102", {pedido(2, "10002", "1")});
            itens("9103", {pedido(3, "10003", "1")});
            // The right answer for the place under test is handed over together with the kind of
            // failure, so a kind that spoils a body starts from one that would otherwise be
            // imported.
            const std::string certa =
                ponto.caminho == "/rotas" ? lista(tresRotas) : lista({pedido(2, "10002", "1")});
            // Valid JSON with the expected names but other types: the list is a single object and
            // the vehicle an array, or the order is an array and its number is not text. A reader
            // that trusts the names alone would get past the parsing and fail later or import
            // nonsense.
            const std::string tiposErrados =
                ponto.caminho == "/rotas"
                    ? R"({"success":true,"data":{"id":"9101","descricao":5,"distanciaAjustadaemMetros":"1","veiculo":[]},"errors":null})"
                    : R"({"success":true,"data":[{"id":"2","pedido":[{"id":null,"numero":10002,"ordemCarregamento":"1"}]}],"errors":{}})";
            if (falha == FalhaServico::ConexaoRecusada)
            // The whole service is gone, a token of its still valid.
            {
                // With a token already stored, no login is needed first, so the refused connection
                // falls on the route list and gives that step's message. The address must change
                // in the database because the fake itself is still listening.
                db.execute(
                    QStringLiteral("UPDATE norax_mat.integracao_api SET token = 'tok-guardado', url = :u"),
                    {{QStringLiteral("u"), QStringLiteral("http://127.0.0.1:%1").arg(portaFechada())}});
                // The token's time is set 40 minutes before the test clock, recent enough for the
                // stored token to be used as it is.
                db.execute(QStringLiteral("UPDATE norax_mat.integracao_recurso SET ponteiro_integracao = "
                                          "'2026-12-15 05:00:00' WHERE nome_recurso = 'Authenticate'"));
            } else if (falha == FalhaServico::TiposErrados)
                ravex.roteiro(ponto.caminho, {200, tiposErrados});
            else
                ravex.roteiro(ponto.caminho, {falha, certa});

            processaRetorno();

            const db::Result r = romaneios();
            EXPECT_EQ(r.rowCount(), ponto.romaneios);
            // Only the first route may survive, and its single order is 10001. This also rejects a
            // load that carries an order of another route.
            for (int i = 0; i < r.rowCount(); ++i)
                EXPECT_EQ(r.value(i, QStringLiteral("pedidos")).toString(), QStringLiteral("10001"));
            EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador"))
                          .value(0, 0)
                          .toInt(),
                      ponto.romaneios);
            // Looks at the orders themselves, leaving out load 700 from the setup. Each route has
            // one order, so the count equals the number of loads, and a higher one would mean that
            // an order of the failing route stayed linked.
            EXPECT_EQ(db.query(QStringLiteral(
                                   "SELECT count(*) FROM norax_ven.pedido "
                                   "WHERE sequencial_romaneio IS NOT NULL AND sequencial_romaneio <> 700"))
                          .value(0, 0)
                          .toInt(),
                      ponto.romaneios);
            ASSERT_FALSE(log.textos(CorLog::Vermelho).isEmpty());
            EXPECT_TRUE(log.textos(CorLog::Vermelho).last().startsWith(ponto.vermelha))
                << log.textos(CorLog::Vermelho).last().toStdString();
            EXPECT_EQ(ponteiro(), QStringLiteral("14/12/2026 06:00:00"));
            EXPECT_TRUE(monitoramento->houveFalha());
            const db::Result l = logIntegracao();
            ASSERT_GT(l.rowCount(), 0);
            EXPECT_EQ(l.value(l.rowCount() - 1, QStringLiteral("resolve_integracao")).toInt(), 1);
        }
    }
}

TEST_F(RetornoRavexTest, AnotherUsersRetrievalOfTheCompanyRefusesThisOneBeforeAnyRequest) {
    // A route is ready to be imported, so an empty result can only come from the refusal and not
    // from a lack of routes.
    rotas({rota("9101", "RTA1234", "1")});
    itens("9101", {pedido(1, "10001", "1")});
    // The lock belongs to a database session, and the same session could take it twice, so it
    // needs a connection of its own. That connection must stay open until the retrieval has run,
    // since closing it frees the lock. The key has to match the one the retrieval uses for company
    // 1.
    db::Database outra;
    outra.open(testDb->conninfo());
    ASSERT_TRUE(outra.query(QStringLiteral("SELECT pg_try_advisory_lock((x'5254'::bigint << 40) + 1)"))
                    .value(0, 0)
                    .toBool());

    processaRetorno();

    EXPECT_TRUE(romaneios().isEmpty());
    // Not even the route list is requested, so the lock is tried before the service is contacted.
    EXPECT_TRUE(caminhos().empty());
    EXPECT_EQ(log.textos(CorLog::Vermelho).last(),
              QStringLiteral("Atenção! As rotas desta empresa estão sendo obtidas por outro usuário; tente "
                             "novamente em instantes."));
}

// ---- a process killed at a random moment of a retrieval ----

const char* const VariavelBancoMorte = "ROT_RAVEX_INTERROMPIDA_BANCO";
// Given both to the child's connection and to the helpers that follow the child, so the two sides
// must go on using the same name.
const QString AplicacaoMorte = QStringLiteral("rot_ravex_interrompida");

// Run only as the child of the test below, which kills it.
TEST(RetornoRavexInterrompido, DISABLED_Filho) {
    // The DISABLED_ prefix keeps it out of normal runs. If someone runs disabled tests by hand,
    // there is no database from a parent to open and it skips instead of failing.
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelBancoMorte, AplicacaoMorte))
        GTEST_SKIP() << "runs only as the child of RandomKillsLeaveWholeRoutesAndThePointerOnlyAfterAll";
    // The child is a separate process, so the clock replaced in the parent's setup does not reach
    // it and has to be set again. The rows, on the other hand, are the parent's, and nothing is
    // inserted here.
    relogio::substitui([] { return QDateTime(QDate(2026, 12, 15), QTime(5, 40, 12)); });
    ScriptedInteraction interacao;
    LogGravado log;
    MonitoramentoViagens monitoramento(database, log, servicoMonitoramento);
    monitoramento.vCodigoEmpresa = 1;
    monitoramento.FormShow();
    std::printf("%s\n", MarcaInicio);
    // Without the flush, the line could sit in the buffer until the process ends when the output
    // goes to a pipe, and be lost altogether if the process is killed.
    std::fflush(stdout);
    monitoramento.btnProcessaRetornoClick();
    // Ends the child with a failure and the retrieval's own reason, which the parent prints.
    EXPECT_FALSE(monitoramento.houveFalha() || monitoramento.acaoInterrompida())
        << log.textos(CorLog::Vermelho).join(u'\n').toStdString() << "\n"
        << monitoramento.vRecurso.toStdString() << " " << monitoramento.vStatusCode << " "
        << monitoramento.vJsonRetorno.toStdString();
}

// Each route is committed on its own: a kill leaves whole routes, and the pointer moves only once
// every route is in; a run the kill came too late for has every route.
TEST_F(RetornoRavexTest, RandomKillsLeaveWholeRoutesAndThePointerOnlyAfterAll) {
    // 240 orders, 30001 to 30240, for 12 routes of 20. Numbers above 30000 let the checks and the
    // cleanup tell them from the setup's orders.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, data_emissao, "
        "fechado,"
        " situacao) SELECT g, 1, 1001, '2026-12-09', 1, 'L' FROM generate_series(30001, 30240) g;"
        // Killed runs use up load numbers; drawn below the fixture's own loads they would meet one.
        "SELECT setval('norax_ven.sq_romaneio', (SELECT max(sequencial_romaneio) FROM "
        "norax_ven.romaneio)::bigint);"));
    // 12 routes of 20 orders.
    std::vector<std::string> lista;
    // Route r takes the 20 orders from 30001 + 20r: the first has 30001 to 30020, the last, with r
    // = 11, has 30221 to 30240. No order appears on two routes, so none is refused and every whole
    // route has exactly 20.
    for (int r = 0; r < 12; ++r) {
        const std::string id = std::to_string(9101 + r);
        lista.push_back(rota(id, "RTA1234", "1000"));
        std::vector<std::string> pedidos;
        for (int i = 0; i < 20; ++i)
            pedidos.push_back(
                pedido(r * 20 + i + 1, std::to_string(30001 + r * 20 + i), std::to_string(i + 1)));
        itens(id, pedidos);
    }
    // The local list hides the member function of the same name, but the wrapping in the answer's
    // envelope is done inside rotas(), which still sees the function.
    rotas(lista);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBancoMorte), testDb->name());

    auto conta = [this](const QString& sql) { return db.query(sql).value(0, 0).toLongLong(); };
    // The function passed in runs after each child and is told whether that child was killed. It
    // checks what is in the database and then puts it back, so the next child starts from the same
    // state.
    const Mortes mortes = mataAoAcaso(
        db, QStringLiteral("RetornoRavexInterrompido.DISABLED_Filho"), AplicacaoMorte, ambiente,
        quantidadeMortes(), [&](bool morto) {
            // Load 700 has no route id, so this counts only what the retrieval created. The checks
            // below measure everything against this number, whatever the moment of the kill.
            const qlonglong romaneios = conta(QStringLiteral(
                "SELECT count(*) FROM norax_ven.romaneio WHERE id_integracao_ravex IS NOT NULL"));
            // Looks for a load with any number of orders other than 20. One such load would mean
            // that a route was committed in pieces.
            EXPECT_EQ(
                conta(QStringLiteral(
                    "SELECT count(*) FROM norax_ven.romaneio r WHERE r.id_integracao_ravex IS NOT NULL AND"
                    " (SELECT count(*) FROM norax_ven.pedido p"
                    "   WHERE p.sequencial_romaneio = r.sequencial_romaneio) <> 20")),
                0);
            EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")),
                      romaneios);
            EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")),
                      romaneios * 20);
            // The same total seen from the orders' side: it would differ if orders were linked
            // without their load being there, which the count per load above cannot see.
            EXPECT_EQ(
                conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido "
                                     "WHERE sequencial_pedido > 30000 AND sequencial_romaneio IS NOT NULL")),
                romaneios * 20);
            // A killed run may leave anything from 0 to 12 routes while the pointer is still at
            // its start, and 12 is possible too, if the kill came between the last route and the
            // pointer. Once the pointer has moved, or the run has finished, only 12 is right.
            if (!morto || ponteiro() != QStringLiteral("14/12/2026 06:00:00")) {
                EXPECT_EQ(romaneios, 12);
            }
            // The order matters where one row refers to another: the retrieval's orders go before
            // the retrieval, the orders are unlinked before the loads go, and the loads go before
            // the retrieval they name. The pointer goes back too, or the next child would ask for
            // a later period.
            db.executeScript(QStringLiteral(
                "DELETE FROM norax_ven.retorno_roteirizador_pedido;"
                "UPDATE norax_ven.pedido SET sequencial_romaneio = NULL WHERE sequencial_pedido > 30000;"
                "DELETE FROM norax_ven.romaneio WHERE id_integracao_ravex IS NOT NULL;"
                "DELETE FROM norax_ven.retorno_roteirizador;"
                "UPDATE norax_mat.integracao_recurso SET ponteiro_integracao = '2026-12-14 06:00:00'"
                " WHERE id_integracao_recurso = 20;"));
        });
    // If every kill came too late, the checks would have seen nothing but finished runs and proved
    // little, so at least one must really have been interrupted.
    EXPECT_GT(mortes.interrompidas, 0);
}

TEST_F(RetornoRavexTest, ARouteWaitsForAnExportOfItsOrdersInsteadOfDeadlocking) {
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, data_emissao, "
        "fechado, situacao) SELECT g, 1, 1001, '2026-12-09', 1, 'L' FROM generate_series(30001, 30002) g;"));
    // The route links 30002 before 30001; an export books them the other way round, by number.
    rotas({rota("9101", "RTA1234", "1000")});
    itens("9101", {pedido(1, "30002", "1"), pedido(2, "30001", "2")});
    db::Database exportacao;
    exportacao.open(testDb->conninfo());
    // The lock on 30001 lasts as long as this transaction, so the transaction has to be open
    // before the order is taken.
    exportacao.begin();
    // If the export's next lock were really blocked, it would give up with an error after 10
    // seconds instead of hanging the test. SET LOCAL limits this to the transaction.
    exportacao.execute(QStringLiteral("SET LOCAL lock_timeout = '10s'"));
    ASSERT_EQ(bloqueiaPedido(exportacao, 30001), QString());

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBancoMorte), testDb->name());
    // Starts as an error so that the test fails if the step below is never run. An empty text
    // means that the lock was obtained.
    QString erroDaExportacao = QStringLiteral("não chegou a bloquear 30002");
    // A cycle would need the retrieval to hold 30002 while it waits for 30001, with the export
    // holding 30001 and asking for 30002. Getting 30002 here shows that the waiting retrieval does
    // not hold it, although its route names it first.
    const QList<QStringList> saidas =
        filhosPresosNoBloqueio(db, exportacao, QStringLiteral("RetornoRavexInterrompido.DISABLED_Filho"),
                               AplicacaoMorte, ambiente, 1, [&] {
                                   // With the retrieval waiting, the export goes on to its next order.
                                   erroDaExportacao = bloqueiaPedido(exportacao, 30002);
                               });

    EXPECT_EQ(erroDaExportacao, QString());
    // The child's own result line is looked for in its output, so the retrieval must also have
    // ended without a failure once the export was out of the way. Otherwise its output is shown.
    EXPECT_FALSE(linhasComPrefixo(saidas, QStringLiteral("[  PASSED  ]")).isEmpty())
        << saidas.value(0).join(u'\n').toStdString();
    // Waiting must not cost the route anything: both orders end up on its load.
    EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM norax_ven.pedido p JOIN norax_ven.romaneio r"
                                      " ON r.sequencial_romaneio = p.sequencial_romaneio"
                                      " WHERE r.id_integracao_ravex = 9101"))
                  .value(0, 0)
                  .toInt(),
              2);
}

} // namespace
