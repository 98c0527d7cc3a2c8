// The Ravex load actions: the invoiced trip with its deliveries, invoices and items, its cancellation,
// and the cancellation of a routing.
#include "monitoring/ravex_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Load 500 of company 1 (vehicle 3 of carrier 77) with orders 10001 (loaded first) and 10002, one
// authorised invoice each; the first with two items and a transport document, the second with one.
class ViagemRavexTest : public RavexTest {
protected:
    // The base SetUp runs first because the script below uses its database and updates customers,
    // orders, an owner and a vehicle that this script does not create. The load's values are
    // chosen so that every derived figure can be traced: gross weight 10.5 + 4.4 = 14.9, net 9.25
    // + 4.08 = 13.33, value 1234.50 + 88.00 = 1322.50, volumes 3 + 2 = 5. Changing one of them
    // means changing the expected bodies in the first test.
    void SetUp() override {
        RavexTest::SetUp();
        db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (30, 10, 'localizarViagemFaturadaIdentificador', '/viagem-faturada/identificador/'),
       (31, 10, 'enviarViagemFaturada', '/viagem-faturada'),
       (32, 10, 'localizarEntrega', '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido'),
       (33, 10, 'enviarEntregas', '/viagem-faturada/:id_viagem_monitoramento/entrega'),
       (34, 10, 'enviarNotasFiscais',
        '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal'),
       (35, 10, 'enviarItensNotasFiscais',
        '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal/:id_integracao_monitoramento_nota/item'),
       (36, 10, 'cancelarViagemFaturada', '/viagem-faturada/:id_viagem_monitoramento/cancelar'),
       (37, 10, 'cancelarRota', '/roteiro/:roteiro_integracao_ravex/cancelar'),
       (38, 10, 'cancelarPedido', '/roteiro/:roteiro_integracao_ravex/pedidos/cancelar');
UPDATE norax_fin.cliente SET id_integracao_ravex = 201 WHERE codigo_cliente = 1001;
UPDATE norax_fin.cliente SET id_integracao_ravex = 202 WHERE codigo_cliente = 1005;
UPDATE norax_fro.proprietario SET id_integracao_ravex = 77 WHERE codigo_proprietario = 2;
UPDATE norax_fro.equipamento SET id_integracao_ravex = 703 WHERE codigo_equipamento = 3;
INSERT INTO norax_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, nome_arquivo, situacao)
VALUES (40, 1, 'Retorno Integração RAVEX', 'F'), (41, 1, 'roadnet.txt', 'F');
INSERT INTO norax_ven.romaneio
    (sequencial_romaneio, codigo_empresa, codigo_veiculo, data_saida, km_final, id_integracao_ravex,
     id_retorno_roteirizador)
VALUES (500, 1, 3, '2026-12-15 06:00:00', 48.25, 9101, 40);
UPDATE norax_ven.pedido SET sequencial_romaneio = 500, ordem_carregamento = 1 WHERE sequencial_pedido = 10001;
UPDATE norax_ven.pedido SET sequencial_romaneio = 500, ordem_carregamento = 2 WHERE sequencial_pedido = 10002;
INSERT INTO norax_mat.nota_saida
    (sequencial_nota_saida, codigo_empresa, sequencial_pedido, numero_documento, uf, uf_dest, peso_bruto,
     peso_liquido, valor_total, quantidade_volumes)
VALUES (9001, 1, 10001, 1501, 'SP', 'SP', 10.5, 9.25, 1234.50, 3),
       (9002, 1, 10002, 1502, 'SP', 'MG', 4.4, 4.08, 88.00, 2);
INSERT INTO norax_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota_saida, numero, serie, situacao)
VALUES (71, 1, 9001, 1501, '1', 'A'), (72, 1, 9002, 1502, '1', 'A');
INSERT INTO norax_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, unidade_medida, valor_unitario,
                                 quantidade_volumes)
VALUES (711, 71, 10001, 'KG', 32.90, 5.5), (712, 71, 10003, 'CX', 52.80, 3), (721, 72, 10003, 'CX', 44.00, 2);
INSERT INTO norax_fis.cte (id_cte, codigo_empresa, numero_documento, data_emissao, situacao, valor_total_carga)
VALUES (81, 1, 3001, '2026-12-15 05:30:00', 'A', 1322.50);
INSERT INTO norax_fis.cte_viagem (id_cte_viagem, id_cte, sequencial_romaneio) VALUES (82, 81, 500);
INSERT INTO norax_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, sequencial_pedido,
                                         sequencial_nota_saida)
VALUES (83, 82, 10001, 9001);
)SQL"));
        // This selects the load that the send and cancel actions work on; it comes back as the
        // identifier in the first GET, /viagem-faturada/identificador/500.
        monitoramento->vSequencialRomaneio = 500;
    }

    // Lists the calls as "METHOD path" in the order they were received. The list grows over the
    // whole test, so after a second click it still holds the first click's calls. The login does
    // not appear in it, although it leaves an Authenticate row in the integration log.
    std::vector<std::string> caminhos() {
        std::vector<std::string> c;
        for (const auto& r : ravex.chamadas())
            c.push_back(r.method + " " + r.path);
        return c;
    }
    // Finds the body by counting down: the && evaluates ocorrencia-- only for a call that matches,
    // so other calls do not use up the count. With ocorrencia 1 the first match compares 1 with 0
    // and is passed over, and the second is returned. This is how two items posted to the same
    // path are told apart.
    Json corpo(const std::string& metodoECaminho, int ocorrencia = 0) {
        for (const auto& r : ravex.chamadas())
            if (r.method + " " + r.path == metodoECaminho && ocorrencia-- == 0)
                return Json::parse(r.body);
        // ADD_FAILURE records the failure without leaving the function, so the caller goes on with
        // a null JSON value.
        ADD_FAILURE() << "sem " << metodoECaminho;
        return {};
    }
    // Folds the stored Ravex ids into one string, trip|deliveries|invoices|items, so that one
    // comparison covers all four levels. Each group is ordered by the local key, not by the Ravex
    // id, which fixes the position of every row. The coalesce to '-' is needed because string_agg
    // skips nulls, and a row without an id would otherwise vanish from its group. The invoice and
    // item groups read their whole tables, so rows added for another load would show up here too.
    QString ids() {
        return db
            .query(QStringLiteral(R"(
SELECT concat_ws('|',
    (SELECT coalesce(id_viagem_monitoramento::text, '-') FROM norax_ven.romaneio WHERE sequencial_romaneio = 500),
    (SELECT string_agg(coalesce(id_entrega_monitoramento::text, '-'), ',' ORDER BY sequencial_pedido)
       FROM norax_ven.pedido WHERE sequencial_romaneio = 500),
    (SELECT string_agg(coalesce(id_integracao_monitoramento::text, '-'), ',' ORDER BY id_nota_fiscal)
       FROM norax_nfe.nota_fiscal),
    (SELECT string_agg(coalesce(id_integracao_monitoramento::text, '-'), ',' ORDER BY id_item_nota)
       FROM norax_nfe.item_nota)))"))
            .value(0, 0)
            .toString();
    }
};

// Covers a full send from an empty state. Deliveries go in reverse loading order: order 10002,
// loaded last, is posted first and receives 1101, and order 10001 receives 1102. Invoices then go
// in the order 71, 72, so the first one is posted under 1102. A mix-up between delivery and
// invoice would therefore change the paths.
TEST_F(ViagemRavexTest, EnviaSendsTheTripThenEachDeliveryAndEachInvoiceUnderItsOwnDelivery) {
    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos(), (std::vector<std::string>{
                              "GET /viagem-faturada/identificador/500",
                              "POST /viagem-faturada",
                              "GET /viagem-faturada/801/entrega/202",
                              "POST /viagem-faturada/801/entrega",
                              "GET /viagem-faturada/801/entrega/201",
                              "POST /viagem-faturada/801/entrega",
                              "POST /viagem-faturada/801/entrega/1102/nota-fiscal",
                              "POST /viagem-faturada/801/entrega/1102/nota-fiscal/1201/item",
                              "POST /viagem-faturada/801/entrega/1102/nota-fiscal/1201/item",
                              "POST /viagem-faturada/801/entrega/1101/nota-fiscal",
                              "POST /viagem-faturada/801/entrega/1101/nota-fiscal/1202/item",
                          }));
    // Orders 10001, 10002; invoices 71, 72; items 711, 712, 721.
    EXPECT_EQ(ids(), QStringLiteral("801|1102,1101|1201,1202|1301,1302,1303"));

    // The trip body carries the totals of both invoices. Most numbers travel as strings with a
    // decimal point and no trailing zeros, so 1322.50 becomes "1322.5".
    const Json viagem = corpo("POST /viagem-faturada");
    EXPECT_EQ(viagem["identificador"], "500");
    EXPECT_EQ(viagem["pesoBrutoTotal"], "14.9");
    EXPECT_EQ(viagem["pesoLiquidoTotal"], "13.33");
    EXPECT_EQ(viagem["valor"], "1322.5");
    // The distance is the exception among the numbers: 48.25 is sent with a decimal comma.
    EXPECT_EQ(viagem["kmEstimado"], "48,25");
    EXPECT_EQ(viagem["quantidadeCaixas"], "5");
    EXPECT_EQ(viagem["computarIndicador"], true);
    EXPECT_EQ(viagem["possuiOrdemEspecial"], false);
    EXPECT_EQ(viagem["embarcadorId"], "601");
    EXPECT_EQ(viagem["unidadeId"], "501");
    // Carrier and vehicle are sent by their Ravex ids, set in SetUp on owner 2 and vehicle 3, not
    // by the local codes.
    EXPECT_EQ(viagem["transportadoraId"], "77");
    EXPECT_EQ(viagem["veiculoId"], "703");
    EXPECT_EQ(viagem["tipo"], "DIS");

    // Occurrence 0 is the first delivery posted, that of order 10002. Its sequence is "1" although
    // its loading order is 2, because the last order loaded is the first delivered.
    const Json entrega = corpo("POST /viagem-faturada/801/entrega");
    EXPECT_EQ(entrega["sequencia"], "1");
    EXPECT_EQ(entrega["pesoBruto"], "4.4");
    // Unlike the weights, the volume is a JSON number, so the comparison is with 0 and not with
    // "0".
    EXPECT_EQ(entrega["cubagem"], 0);
    // The schedule key is present with a null value, whereas the transport document keys further
    // down are left out altogether.
    EXPECT_TRUE(entrega["agendamentoDataHora"].is_null());
    EXPECT_EQ(entrega["cidade"], "Contagem/MG");
    EXPECT_EQ(entrega["pontoReferenciaId"], "202");

    // Invoice 1501 is the one tied to the transport document through cte_viagem_pedido. Its
    // valorCte is the document's cargo total, 1322.5, while valor is the invoice's own 1234.5, so
    // swapping the two would be noticed.
    const Json comCte = corpo("POST /viagem-faturada/801/entrega/1102/nota-fiscal");
    EXPECT_EQ(comCte["numero"], "1501");
    EXPECT_EQ(comCte["numeroCte"], "3001");
    EXPECT_EQ(comCte["dataEmissaoCte"], "2026-12-15T05:30:00.000Z");
    EXPECT_EQ(comCte["valorCte"], "1322.5");
    // The order number sent is the delivery id that Ravex returned, not the local order 10001. The
    // delivery must therefore have been accepted before its invoice can be built.
    EXPECT_EQ(comCte["numeroPedido"], "1102");
    EXPECT_EQ(comCte["valor"], "1234.5");
    const Json semCte = corpo("POST /viagem-faturada/801/entrega/1101/nota-fiscal");
    // Absence is tested with contains because operator[] on a const JSON object must not be given
    // a key that is not there.
    EXPECT_FALSE(semCte.contains("numeroCte"));
    EXPECT_FALSE(semCte.contains("dataEmissaoCte"));
    EXPECT_FALSE(semCte.contains("valorCte"));

    // For a product sold in KG the quantity is already the weight, so 5.5 goes out unchanged.
    const Json quilos = corpo("POST /viagem-faturada/801/entrega/1102/nota-fiscal/1201/item", 0);
    EXPECT_EQ(quilos["pesoBruto"], "5.5");
    const Json caixas = corpo("POST /viagem-faturada/801/entrega/1102/nota-fiscal/1201/item", 1);
    // For a product sold in boxes the quantity is converted: 3 boxes give 13.2, which is 4.4 for
    // each box.
    EXPECT_EQ(caixas["pesoBruto"], "13.2");
    EXPECT_EQ(caixas["valorUnitario"], "52.8");

    EXPECT_EQ(log.textos(CorLog::Verde).last(), QStringLiteral("Notas Fiscal Concluída"));
    EXPECT_TRUE(log.textos(CorLog::Vermelho).isEmpty());
    EXPECT_TRUE(log.textos().contains(QStringLiteral("Nota Fiscal Documento: 1501 Série: 1")));
}

// Each level is skipped according to its own stored id. Clearing only item 721 must lead to a
// single POST, for that item, under the trip, delivery and invoice ids kept from the first send.
TEST_F(ViagemRavexTest, ASecondEnviaSendsOnlyWhatIsMissing) {
    monitoramento->btn_EnviaClick();
    db.execute(QStringLiteral("UPDATE norax_nfe.item_nota SET id_integracao_monitoramento = NULL "
                              "WHERE id_item_nota = 721"));
    // The recorded calls cannot be compared as a whole here, so their count is kept and only those
    // after it are examined. The log is emptied for the same reason.
    const size_t antes = ravex.chamadas().size();
    log.linhas.clear();

    monitoramento->btn_EnviaClick();

    std::vector<std::string> depois;
    for (size_t i = antes; i < ravex.chamadas().size(); ++i)
        depois.push_back(ravex.chamadas()[i].method + " " + ravex.chamadas()[i].path);
    // The trip and both deliveries are still looked up by GET although their ids are stored;
    // invoices and items have no such lookup.
    EXPECT_EQ(depois, (std::vector<std::string>{
                          "GET /viagem-faturada/identificador/500", "GET /viagem-faturada/801/entrega/202",
                          "GET /viagem-faturada/801/entrega/201",
                          "POST /viagem-faturada/801/entrega/1101/nota-fiscal/1202/item"}));
    // The item gets 1304 and not its former 1303, which shows that it was really inserted again
    // while the other ids stayed as they were.
    EXPECT_EQ(ids(), QStringLiteral("801|1102,1101|1201,1202|1301,1302,1304"));
    const QStringList destaque = log.textos(CorLog::Destaque);
    EXPECT_TRUE(destaque.contains(QStringLiteral("Viagem já está integrado com Ravex")));
    EXPECT_TRUE(destaque.contains(QStringLiteral("Entrega do pedido: 10002 já está integrado com Ravex")));
    EXPECT_TRUE(destaque.contains(
        QStringLiteral("Nota Fiscal Documento: 1502 Série: 1 já está integrado com Ravex")));
    EXPECT_TRUE(destaque.contains(QStringLiteral("Item Nota Fiscal: 711 já está integrado com Ravex")));
    EXPECT_EQ(log.textos(CorLog::Verde).last(), QStringLiteral("Notas Fiscal Concluída"));
}

// The refusal arrives with HTTP status 200, so the outcome has to be read from the success field
// of the body. Without a trip id there is no path for deliveries, and nothing further may be sent
// or stored.
TEST_F(ViagemRavexTest, ATripRefusedByRavexStopsBeforeTheDeliveries) {
    ravex.roteiro("/viagem-faturada",
                  {200, R"({"success":false,"data":null,"errors":["Veículo inválido"]})"});

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"GET /viagem-faturada/identificador/500", "POST /viagem-faturada"}));
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));
    EXPECT_EQ(log.textos(CorLog::Vermelho).last(),
              QStringLiteral(R"({"success":false,"data":null,"errors":["Veículo inválido"]})"));
    EXPECT_TRUE(monitoramento->vErro);
    // Answered 200, but refused: the row is a failure for the integration console.
    const db::Result l = logIntegracao();
    // The newest integration row is expected last, so the checks read the end of the result.
    const int ultima = l.rowCount() - 1;
    EXPECT_EQ(l.value(ultima, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio de Viagem Faturada Pendente INCLUSÃO"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("situacao")).toString(),
              QStringLiteral("Integração Pendente (Falha)"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("resolve_integracao")).toInt(), 1);
}

// After a refused action the next one runs in full; only a real login writes the login row.
TEST_F(ViagemRavexTest, AnActionAfterARefusedOneStartsClean) {
    ravex.roteiro("/viagem-faturada",
                  {200, R"({"success":false,"data":null,"errors":["Veículo inválido"]})"});
    monitoramento->btn_EnviaClick();
    ASSERT_TRUE(monitoramento->vErro);
    // The login pointer is read after the refused send, so the comparison at the end isolates the
    // second action: an equal value means that it did not write the login row again.
    const QVariant ponteiroLogin = escalar(
        db,
        QStringLiteral(
            "select ponteiro_integracao from norax_mat.integracao_recurso where id_integracao_recurso = 1"));

    // Return 40 is linked to load 500, whose id_integracao_ravex 9101 becomes the routing id in
    // both cancel paths.
    monitoramento->vidRetornoRoteirizador = 40;
    monitoramento->btnCancelaRotaClick();

    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"GET /viagem-faturada/identificador/500", "POST /viagem-faturada",
                                        "PUT /roteiro/9101/cancelar", "PUT /roteiro/9101/pedidos/cancelar"}));
    // The log was not cleared between the actions, so this exact list also proves that the refused
    // send wrote no green line.
    EXPECT_EQ(log.textos(CorLog::Verde),
              QStringList{QStringLiteral("Roteirização Cancelada com sucesso...")});
    // The error flag left by the first action has to be reset by the next one; if it stayed set,
    // the successful cancel would still look like a failure.
    EXPECT_FALSE(monitoramento->vErro);
    int linhasLogin = 0;
    const db::Result l = logIntegracao();
    for (int i = 0; i < l.rowCount(); ++i)
        linhasLogin +=
            l.value(i, QStringLiteral("nome_recurso")).toString() == QStringLiteral("Authenticate");
    EXPECT_EQ(linhasLogin, 1);
    EXPECT_EQ(escalar(db, QStringLiteral("select ponteiro_integracao from norax_mat.integracao_recurso "
                                         "where id_integracao_recurso = 1")),
              ponteiroLogin);
}

// The trip is accepted and keeps its id 801, but the first delivery is refused. The send must stop
// there: order 10001 is not even looked up and no invoice is posted.
TEST_F(ViagemRavexTest, ARefusedDeliveryEndsTheSendWithoutReportingTheOthersAsIntegrated) {
    ravex.roteiro("/viagem-faturada/801/entrega",
                  {200, R"({"success":false,"data":null,"errors":["Ponto inválido"]})"});

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos(), (std::vector<std::string>{
                              "GET /viagem-faturada/identificador/500", "POST /viagem-faturada",
                              "GET /viagem-faturada/801/entrega/202", "POST /viagem-faturada/801/entrega"}));
    // An order that was never tried must not be reported with the message meant for those that
    // already have an id, so every line of the log is checked, whatever its colour.
    for (const QString& linha : log.textos())
        EXPECT_FALSE(linha.endsWith(QStringLiteral("já está integrado com Ravex"))) << linha.toStdString();
    EXPECT_FALSE(log.textos(CorLog::Verde).contains(QStringLiteral("Notas Fiscal Concluída")));
    EXPECT_EQ(ids(), QStringLiteral("801|-,-|-,-|-,-,-"));
}

TEST_F(ViagemRavexTest, AFailedInvoiceItemKeepsTheSendFromEndingInGreen) {
    // Items 711 and 712 both post to this path, yet exactly one red line is expected for the send.
    ravex.roteiro("/viagem-faturada/801/entrega/1102/nota-fiscal/1201/item", {500, R"({"message":"Erro"})"});

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(log.textos(CorLog::Vermelho).size(), 1);
    EXPECT_FALSE(log.textos(CorLog::Verde).contains(QStringLiteral("Notas Fiscal Concluída")));
    EXPECT_TRUE(monitoramento->houveFalha());
}

// A trip insertion whose answer never came, though Ravex stored the trip: the failure stays under the
// load, and the next send finds the trip by the load number instead of making a second one.
TEST_F(ViagemRavexTest, ATripStoredByRavexWhoseAnswerTimedOutIsFoundAndNotSentTwice) {
    // The trip is stored on the Ravex side while the sender gets no answer in time, so the load
    // has no trip id even though 801 is already taken.
    ravex.gravaEDemora("/viagem-faturada", 11);

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"GET /viagem-faturada/identificador/500", "POST /viagem-faturada"}));
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));
    // The message must tell the user that the result is unknown, which is different from a
    // refusal, and that the next send will search before inserting.
    EXPECT_EQ(
        log.textos(CorLog::Vermelho).last(),
        QStringLiteral("Atenção! Não se sabe se a Ravex gravou a viagem do romaneio 500; o próximo Envia "
                       "a procura na Ravex antes de enviá-la de novo."));
    db::Result l = logIntegracao();
    int ultima = l.rowCount() - 1;
    EXPECT_EQ(l.value(ultima, QStringLiteral("nome_recurso")).toString(),
              QStringLiteral("enviarViagemFaturada"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("chave")).toString(), QStringLiteral("500"));
    EXPECT_EQ(l.value(ultima, QStringLiteral("resolve_integracao")).toInt(), 1);

    log.linhas.clear();
    monitoramento->btn_EnviaClick();

    // The count covers both sends, because the recorded calls are not cleared. One POST in total
    // means that the second send used the trip it found, and the ids below show the deliveries,
    // invoices and items completed under 801.
    int viagens = 0;
    for (const auto& c : caminhos())
        viagens += c == "POST /viagem-faturada";
    EXPECT_EQ(viagens, 1);
    EXPECT_EQ(ids(), QStringLiteral("801|1102,1101|1201,1202|1301,1302,1303"));
    EXPECT_TRUE(log.textos(CorLog::Verde).contains(QStringLiteral("Viagem Faturada encontrada")));
    EXPECT_EQ(log.textos(CorLog::Verde).last(), QStringLiteral("Notas Fiscal Concluída"));
}

// The routing cancel is two calls: when the second fails, the first is on record and a retry sends
// only the second; once both are done nothing is sent again.
TEST_F(ViagemRavexTest, ARoutingCancelCutShortResumesWithTheHalfLeft) {
    // Only the second of the two calls is made to fail, so the routing itself is cancelled while
    // its orders are not.
    ravex.roteiro("/roteiro/9101/pedidos/cancelar", {500, R"({"message":"Erro interno"})"});
    monitoramento->vidRetornoRoteirizador = 40;
    monitoramento->btnCancelaRotaClick();
    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"PUT /roteiro/9101/cancelar", "PUT /roteiro/9101/pedidos/cancelar"}));
    EXPECT_TRUE(log.textos(CorLog::Verde).isEmpty());
    const db::Result l = logIntegracao();
    // All rows are searched because the failed second call may have written a later one. A row
    // with resolve_integracao 0 is what marks the first half as done.
    bool rotaRegistrada = false;
    for (int i = 0; i < l.rowCount(); ++i)
        rotaRegistrada |=
            l.value(i, QStringLiteral("nome_recurso")).toString() == QStringLiteral("cancelarRota") &&
            l.value(i, QStringLiteral("resolve_integracao")).toInt() == 0;
    EXPECT_TRUE(rotaRegistrada);

    // This replaces the scripted failure for the same path, so the retry can succeed.
    ravex.roteiro("/roteiro/9101/pedidos/cancelar", {200, R"({"success":true,"data":"Cancelado"})"});
    monitoramento->btnCancelaRotaClick();
    // The list is cumulative: the first two calls belong to the failed attempt, and the retry adds
    // only the cancellation of the orders.
    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"PUT /roteiro/9101/cancelar", "PUT /roteiro/9101/pedidos/cancelar",
                                        "PUT /roteiro/9101/pedidos/cancelar"}));
    EXPECT_EQ(log.textos(CorLog::Verde),
              QStringList{QStringLiteral("Roteirização Cancelada com sucesso...")});

    // The third click finds both halves on record, so the count stays at 3 and the user gets a
    // notice instead of another success message.
    monitoramento->btnCancelaRotaClick();
    EXPECT_EQ(caminhos().size(), 3u);
    EXPECT_TRUE(
        log.textos(CorLog::Destaque).contains(QStringLiteral("Roteirização 40 já cancelada na Ravex")));
}

// Three clicks on the same sent trip: the user declines, then Ravex refuses, then Ravex accepts.
// The local ids must survive the first two, since the trip still exists at Ravex, and all four
// levels must be cleared together by the third.
TEST_F(ViagemRavexTest, CancelaClearsEveryIdOnlyWhenRavexCancelsAndOnlyAfterYes) {
    monitoramento->btn_EnviaClick();
    const size_t enviadas = ravex.chamadas().size();

    // Only the first answer is scripted as a no; the two later confirmations go through without
    // one being set.
    interacao.answers = {false};
    monitoramento->btnCancelaClick();
    EXPECT_EQ(ravex.chamadas().size(), enviadas);
    EXPECT_EQ(ids(), QStringLiteral("801|1102,1101|1201,1202|1301,1302,1303"));

    ravex.roteiro("/viagem-faturada/801/cancelar",
                  {200, R"({"success":false,"data":null,"errors":["Viagem em andamento"]})"});
    monitoramento->btnCancelaClick();
    EXPECT_EQ(ids(), QStringLiteral("801|1102,1101|1201,1202|1301,1302,1303"));
    EXPECT_EQ(log.textos(CorLog::Vermelho).last(),
              QStringLiteral(R"({"success":false,"data":null,"errors":["Viagem em andamento"]})"));

    ravex.roteiro("/viagem-faturada/801/cancelar", {200, R"({"success":true,"data":"ok"})"});
    monitoramento->btnCancelaClick();
    EXPECT_EQ(ids(), QStringLiteral("-|-,-|-,-|-,-,-"));
    // Occurrence 1 is the accepted cancel; occurrence 0 is the refused one, which was sent to the
    // same path.
    EXPECT_EQ(corpo("PUT /viagem-faturada/801/cancelar", 1), Json::parse(R"({"motivoId":20020})"));
    EXPECT_EQ(log.textos(CorLog::Verde).last(), QStringLiteral("Viagem Faturada cancelada com sucesso"));
    // The question is asked on every click, including the repeat after a refusal, so three clicks
    // give three confirmations.
    EXPECT_EQ(interacao.texts(ScriptedInteraction::Kind::Confirmation).size(), 3);
    const db::Result l = logIntegracao();
    EXPECT_EQ(l.value(l.rowCount() - 1, QStringLiteral("identificador")).toString(),
              QStringLiteral("Cancelamento Viagem Faturada Concluído INCLUSÃO"));
}

// The routing id is not entered by the user: it is reached from the selected return through load
// 500, giving 9101 in both paths.
TEST_F(ViagemRavexTest, CancelarRotasCancelsTheReturnsRavexRoutingAndRefusesAnotherReturn) {
    monitoramento->vidRetornoRoteirizador = 40;
    monitoramento->btnCancelaRotaClick();
    EXPECT_EQ(caminhos(),
              (std::vector<std::string>{"PUT /roteiro/9101/cancelar", "PUT /roteiro/9101/pedidos/cancelar"}));
    EXPECT_EQ(log.textos(CorLog::Verde),
              QStringList{QStringLiteral("Roteirização Cancelada com sucesso...")});

    // A return that did not come from Ravex sends nothing.
    monitoramento->vidRetornoRoteirizador = 41;
    // Return 41 belongs to the same company but has another file name and no load linked to it.
    // The count staying at 2 shows that it is rejected before any call is made.
    monitoramento->btnCancelaRotaClick();
    EXPECT_EQ(caminhos().size(), 2u);
    EXPECT_EQ(log.textos(CorLog::Vermelho).last(),
              QStringLiteral("Atenção! O retorno 41 não é uma roteirização da Ravex desta empresa."));
}

} // namespace
