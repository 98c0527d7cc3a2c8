// The console's order send to Ravex, end to end against a fake Ravex on 127.0.0.1.
#include "monitoring/ravex/ravex_consultas.h"
#include "ravex_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// A body as the keys were sent, in order.
std::string ordem(const std::string& corpo) {
    // ordered_json keeps keys as they were written, where the default json type would sort them.
    // Parsing and dumping therefore only drops whitespace, and a body with the right keys in
    // another order still fails the comparison.
    return Json::parse(corpo).dump();
}

// One login and nine calls follow from a single order. Each record is sent before whatever refers
// to its id: group, state and city before the reference point, products before the items, and the
// order before its items, whose path contains the order's new id.
TEST_F(RavexTest, OrderGoesWithEveryMasterRecordFirstAndItsIdsAreStored) {
    enviaPedidos({10001});

    const auto recebidas = ravex.recebidas();
    ASSERT_EQ(recebidas.size(), 10u) << log.textos().join(u'\n').toStdString();
    // Login: password grant, form-encoded.
    EXPECT_EQ(recebidas[0].method, "POST");
    EXPECT_EQ(recebidas[0].path, "/token");
    EXPECT_EQ(recebidas[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The form values are percent-encoded, so the "!" travels as %21.
    EXPECT_EQ(recebidas[0].body, "password=s3gr3d0%21x&username=integra&grant_type=password");

    struct Esperado {
        const char* method;
        const char* target;
        const char* body;
    };
    // Ids handed out by the fake reappear in later bodies: group 101 and city 3550308 in the
    // reference point, point 201 in the order, products 301 and 302 in the items. Number formats
    // differ by field and are compared literally: product weights, coordinates and item quantities
    // use a decimal comma ("0,5"), while order weights and prices use a point ("5.50", "32.9").
    const Esperado esperados[] = {
        {"POST", "/grupo-referencia", R"({"nome":"Supermercado"})"},
        {"GET", "/estado/Brasil/SP", ""},
        {"GET", "/cidade/35/S%C3%A3o%20Paulo", ""},
        {"POST", "/ponto-referencia",
         R"({"codigo":"1001","tipoPessoa":"F","cnPjCpf":"45.987.321/0001-10","numeroIdentificacao":"110.042.490.114",)"
         R"("nome":"Supermercado Bom Preço Ltda","telefone":"1133221010","email":"compras@bompreco.com.br",)"
         R"("contato":"Sérgio","endereco":"Rua São Bento, 320","complemento":"","bairro":"Centro","cep":"01011100",)"
         R"("latitude":"-23,5446","longitude":"-46,6346","grupoReferenciaId":"101","cidadeId":"3550308"})"},
        {"POST", "/produto",
         R"({"codigo":"10001","descricao":"Queijo Minas Frescal Peça","unidade":"KG","pesoLiquido":"0,5","pesoBruto":"0,55"})"},
        {"POST", "/produto",
         R"({"codigo":"10003","descricao":"Iogurte Natural 170 g Caixa c/ 24","unidade":"CX","pesoLiquido":"4,08",)"
         R"("pesoBruto":"4,4"})"},
        {"POST", "/pedido",
         R"({"numero":"10001","estimativaEntrega":"2026-12-10T08:30:00.000Z","dataPedido":"2026-12-08T00:00:00.000Z",)"
         R"("pesoBruto":"5.50","pesoLiquido":"5.50","valorPedido":"1234.5","observacoes":"","unidadeId":"501",)"
         R"("pontoReferenciaId":"201"})"},
        {"POST", "/pedido/401/item", R"({"quantidade":"5,5","valorUnitario":"32.9","produtoId":"301"})"},
        {"POST", "/pedido/401/item", R"({"quantidade":"3","valorUnitario":"52.8","produtoId":"302"})"},
    };
    const std::string bearer = "Bearer " + ravex.ultimoToken();
    // Request 0 is the login, so expected call i is request i + 1. The size assertion above keeps
    // the index within range.
    for (size_t i = 0; i < std::size(esperados); ++i) {
        const auto& r = recebidas[i + 1];
        SCOPED_TRACE(esperados[i].target);
        EXPECT_EQ(r.method, esperados[i].method);
        // The target is compared as sent, percent-encoding included: "São Paulo" must arrive as
        // S%C3%A3o%20Paulo.
        EXPECT_EQ(r.target, esperados[i].target);
        // A GET carries no body (its empty object stays in the log only).
        EXPECT_EQ(r.body, *esperados[i].body ? ordem(esperados[i].body) : std::string());
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Authorization"), bearer);
    }

    // From here on the ids in the answers must be found in the local tables, since they are what
    // lets a later send skip these calls.
    EXPECT_EQ(escalar(db, QStringLiteral("select id_integracao_ravex from norax_fin.tipo_cliente "
                                         "where sequencial_tipo_cliente = 1"))
                  .toInt(),
              101);
    // The state and city ids are stored on the client because this order goes to the client's own
    // address; an order with a delivery place stores them there instead.
    const db::Result cliente =
        db.query(QStringLiteral("select id_uf_ravex, id_cidade_ravex, id_integracao_ravex from "
                                "norax_fin.cliente where codigo_cliente = 1001"));
    EXPECT_EQ(cliente.value(0, QStringLiteral("id_uf_ravex")).toInt(), 35);
    EXPECT_EQ(cliente.value(0, QStringLiteral("id_cidade_ravex")).toInt(), 3550308);
    EXPECT_EQ(cliente.value(0, QStringLiteral("id_integracao_ravex")).toInt(), 201);
    // string_agg with an explicit order gives one comparable text, so a missing, extra or swapped
    // id shows up; a product without an id would simply drop out of the list.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select string_agg(id_integracao_ravex::text, ',' order by codigo_produto) "
                              "from norax_ven.produto"))
                  .toString(),
              QStringLiteral("301,302"));
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 10001"))
            .toInt(),
        401);
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "select string_agg(id_integracao_ravex::text, ',' order by "
                        "sequencial_item_pedido) from norax_ven.item_pedido where sequencial_pedido = 10001"))
            .toString(),
        QStringLiteral("501,502"));
    // A fully sent order leaves exactly one booking row. With no earlier row to take over, the
    // file name is set to "API".
    const db::Result livro = db.query(QStringLiteral(
        "select situacao_pedido, situacao_integracao, nome_arquivo from norax_ven.pedido_integracao "
        "where sequencial_pedido = 10001"));
    ASSERT_EQ(livro.rowCount(), 1);
    EXPECT_EQ(livro.value(0, QStringLiteral("situacao_pedido")).toString(), QStringLiteral("F"));
    EXPECT_EQ(livro.value(0, QStringLiteral("situacao_integracao")).toString(), QStringLiteral("E"));
    EXPECT_EQ(livro.value(0, QStringLiteral("nome_arquivo")).toString(), QStringLiteral("API"));

    EXPECT_EQ(log.textos(), (QStringList{QStringLiteral("Integrando Pedido 10001..."),
                                         QStringLiteral("Enviando Tipo de Cliente..."),
                                         QStringLiteral("Tipo de Cliente enviado com sucesso..."),
                                         QStringLiteral("Buscando Estado..."),
                                         QStringLiteral("Estado encontrado com sucesso..."),
                                         QStringLiteral("Buscando Cidade..."),
                                         QStringLiteral("Cidade encontrado com sucesso..."),
                                         QStringLiteral("Enviando Ponto de Referencia..."),
                                         QStringLiteral("Ponto de Referência enviado com sucesso..."),
                                         QStringLiteral("Enviando Produto: 10001"),
                                         QStringLiteral("Produto: 10001 enviado com sucesso!"),
                                         QStringLiteral("Enviando Produto: 10003"),
                                         QStringLiteral("Produto: 10003 enviado com sucesso!"),
                                         QStringLiteral("Enviando Pedido"),
                                         QStringLiteral("Enviando Item: 100011"),
                                         QStringLiteral("Itens do Pedido: 100011 enviado com sucesso..."),
                                         QStringLiteral("Enviando Item: 100012"),
                                         QStringLiteral("Itens do Pedido: 100012 enviado com sucesso..."),
                                         QStringLiteral("Pedido 10001 integrado com sucesso..."),
                                         QStringLiteral("....................................")}));
    // The nine green lines match the nine success messages above: client type, state, city,
    // reference point, two products, two items and the order. The order's own comes last, after
    // its items, so an order is reported as integrated only when it is complete.
    EXPECT_EQ(log.textos(CorLog::Verde).size(), 9);
    EXPECT_TRUE(log.textos(CorLog::Vermelho).isEmpty());
    EXPECT_FALSE(monitoramento->houveFalha());
}

TEST_F(RavexTest, IntegrationLogHoldsOneRowPerCallWithNothingSecret) {
    enviaPedidos({10001});
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 10);
    struct Esperado {
        const char* recurso;
        const char* identificador;
        const char* chave;
    };
    // What chave holds depends on the resource: the state and city rows carry the order number,
    // the reference point and the order their new ids (201, 401), products their code, and items
    // their sequence number. The reference group leaves it empty when it succeeds.
    const Esperado esperados[] = {
        {"AUTHENTICATE", "Atualização Token INCLUSÃO", "0"},
        {"ENVIARGRUPOREFERENCIA", "Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO", ""},
        {"OBTERESTADO", "ObterEstado INCLUSÃO", "10001"},
        {"OBTERCIDADE", "ObterCidade INCLUSÃO", "10001"},
        {"ENVIARPONTOREFERENCIA", "Envio de Ponto de Referência Concluído INCLUSÃO", "201"},
        {"ENVIARPRODUTOS", "Envio de Produto Concluído INCLUSÃO", "10001"},
        {"ENVIARPRODUTOS", "Envio de Produto Concluído INCLUSÃO", "10003"},
        {"ENVIARPEDIDO", "Confirmação de Envio do Pedido Concluído INCLUSÃO", "401"},
        {"ENVIARITENSPEDIDO", "Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "100011"},
        {"ENVIARITENSPEDIDO", "Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "100012"},
    };
    const QString token = QString::fromStdString(ravex.ultimoToken());
    for (int i = 0; i < linhas.rowCount(); ++i) {
        SCOPED_TRACE(esperados[i].identificador);
        // Resource names are stored in mixed case, such as enviarPedido, so they are raised to
        // upper case to match the table above.
        EXPECT_EQ(linhas.value(i, QStringLiteral("nome_recurso")).toString().toUpper(),
                  QString::fromUtf8(esperados[i].recurso));
        EXPECT_EQ(linhas.value(i, QStringLiteral("identificador")).toString(),
                  QString::fromUtf8(esperados[i].identificador));
        EXPECT_EQ(linhas.value(i, QStringLiteral("chave")).toString(), QString::fromUtf8(esperados[i].chave));
        EXPECT_EQ(linhas.value(i, QStringLiteral("situacao")).toString(),
                  QStringLiteral("Integração Concluida"));
        EXPECT_EQ(linhas.value(i, QStringLiteral("resolve_integracao")).toInt(), 0);
        // Every text column that could echo a request or an answer is searched, in every row,
        // because the token goes out with each call and not just with the login.
        for (const char* coluna :
             {"json_envio", "json_retorno", "mensagem_retorno", "identificador", "chave"}) {
            const QString valor = linhas.value(i, QString::fromLatin1(coluna)).toString();
            EXPECT_FALSE(valor.contains(QString::fromLatin1(senha))) << coluna;
            EXPECT_FALSE(valor.contains(token)) << coluna;
        }
    }
    // The login row keeps the answer with its token masked and an empty object as the body.
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_envio")).toString(), QStringLiteral("{}"));
    // Only the token's value is replaced by asterisks; the other fields of the answer stay
    // readable in the log.
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_retorno")).toString(),
              QStringLiteral(R"({"access_token":"*****","token_type":"bearer","expires_in":7199})"));
    // Row 7 is the order's: the login at 0, six master-record calls at 1 to 6, then the order. Its
    // answer is kept unchanged.
    EXPECT_EQ(linhas.value(7, QStringLiteral("json_retorno")).toString(),
              QStringLiteral(R"({"success":true,"data":401,"errors":[]})"));
    // The token is kept for the next send, and the login resource dated.
    EXPECT_EQ(
        escalar(db, QStringLiteral("select token from norax_mat.integracao_api where id_integracao_api = 10"))
            .toString(),
        token);
    // A non-null ponteiro_integracao is enough here, since the exact moment of the login cannot be
    // known in advance.
    EXPECT_FALSE(escalar(db, QStringLiteral("select ponteiro_integracao from norax_mat.integracao_recurso "
                                            "where id_integracao_recurso = 1"))
                     .isNull());
}

TEST_F(RavexTest, SecondSendReusesTheIdsAndTheToken) {
    enviaPedidos({10001});
    const size_t antes = ravex.recebidas().size();
    // The fixture's log keeps growing across sends, so it is emptied to compare the second send's
    // lines alone.
    log.linhas.clear();

    monitoramento = novoMonitoramento(); // a new window, as the console opens one per send
    enviaPedidos({10001});

    // All ids were found in the database, so not even a login is added. The new window has no
    // memory of the first one, which means that its token came from the stored row as well.
    EXPECT_EQ(ravex.recebidas().size(), antes);
    EXPECT_EQ(ravex.tokensEmitidos(), 1);
    EXPECT_EQ(log.textos(), (QStringList{QStringLiteral("Integrando Pedido 10001..."),
                                         QStringLiteral("Cidade e Estado já parametrizados..."),
                                         QStringLiteral("Pedido 10001 integrado com sucesso..."),
                                         QStringLiteral("....................................")}));
    // Sending again takes over the existing booking row instead of adding another.
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "select count(*) from norax_ven.pedido_integracao where sequencial_pedido = 10001"))
            .toInt(),
        1);
}

TEST_F(RavexTest, DeliveryPlaceKeepsItsStateAndAMissingCityIsOnlyNoted) {
    // Order 10002 goes to a delivery place in Contagem, a city the fake Ravex does not know.
    enviaPedidos({10002});

    // The ids belong to the address actually used. The state was found and is kept as 31 although
    // the city lookup after it failed; the client's own row must stay untouched, as the next query
    // checks.
    const db::Result local =
        db.query(QStringLiteral("select id_uf_ravex, id_cidade_ravex from norax_fin.local_entrega where "
                                "sequencial_local_entrega = 1"));
    EXPECT_EQ(local.value(0, QStringLiteral("id_uf_ravex")).toInt(), 31);
    EXPECT_TRUE(local.value(0, QStringLiteral("id_cidade_ravex")).isNull());
    EXPECT_TRUE(
        escalar(db, QStringLiteral("select id_uf_ravex from norax_fin.cliente where codigo_cliente = 1005"))
            .isNull());
    // An unknown city is a highlighted note and not a red line, because it does not stop the
    // order.
    EXPECT_TRUE(log.textos(CorLog::Destaque).contains(QStringLiteral("Cidade não encontrada")));
    // The order still goes, with the place's address and no city id.
    const auto chamadas = ravex.chamadas();
    // The calls are searched by path and not by position, so the test does not depend on how many
    // lookups came first. The local copy keeps begin and end in one container.
    auto ponto = std::find_if(chamadas.begin(), chamadas.end(),
                              [](const auto& r) { return r.path == "/ponto-referencia"; });
    // An assertion and not an expectation, because the iterator is dereferenced right after.
    ASSERT_NE(ponto, chamadas.end());
    const Json corpo = Json::parse(ponto->body);
    EXPECT_EQ(corpo["endereco"], "Avenida João César de Oliveira, 4500");
    EXPECT_EQ(corpo["bairro"], " ");
    EXPECT_EQ(corpo["cep"], "32315000");
    // Missing values are sent as text and the key is not left out: the city id is an empty string,
    // and the district a single space.
    EXPECT_EQ(corpo["cidadeId"], "");
    EXPECT_EQ(corpo["grupoReferenciaId"], "101");
    auto pedido =
        std::find_if(chamadas.begin(), chamadas.end(), [](const auto& r) { return r.path == "/pedido"; });
    ASSERT_NE(pedido, chamadas.end());
    EXPECT_EQ(Json::parse(pedido->body)["observacoes"], "Entregar pela manhã");
    EXPECT_TRUE(log.textos().contains(QStringLiteral("Pedido 10002 integrado com sucesso...")));
}

TEST_F(RavexTest, OrderWhoseIdsAllExistIsOnlyBookedAsSent) {
    // Every id the send could need is filled in beforehand. The item ids come from the last digit
    // of the sequence number: 100011 % 10 is 1, which gives 501, and 100012 gives 502. The booking
    // row imitates an order exported to a text file that is still waiting.
    db.executeScript(QStringLiteral(R"SQL(
UPDATE norax_fin.tipo_cliente SET id_integracao_ravex = 101;
UPDATE norax_fin.cliente SET id_integracao_ravex = 201, id_uf_ravex = 35, id_cidade_ravex = 3550308;
UPDATE norax_ven.produto SET id_integracao_ravex = 300 + sequencial_produto;
UPDATE norax_ven.pedido SET id_integracao_ravex = 401 WHERE sequencial_pedido = 10001;
UPDATE norax_ven.item_pedido SET id_integracao_ravex = 500 + sequencial_item_pedido % 10;
INSERT INTO norax_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,
                                         situacao_integracao, nome_arquivo)
VALUES (77, 10001, 'L', 'P', 'REMESSA_PEDIDO-01-12-2026.txt');
)SQL"));
    enviaPedidos({10001});

    // With nothing left to create, no record is sent; only the local booking changes.
    EXPECT_TRUE(ravex.chamadas().empty());
    const db::Result livro = db.query(QStringLiteral(
        "select id_pedido_integracao, situacao_integracao, nome_arquivo from norax_ven.pedido_integracao"));
    ASSERT_EQ(livro.rowCount(), 1);
    // The waiting row is updated in place: it keeps id 77 and its file name, and only its state
    // moves from "P" to "E". The "API" name is for rows that the send itself creates.
    EXPECT_EQ(livro.value(0, QStringLiteral("id_pedido_integracao")).toInt(), 77);
    EXPECT_EQ(livro.value(0, QStringLiteral("situacao_integracao")).toString(), QStringLiteral("E"));
    EXPECT_EQ(livro.value(0, QStringLiteral("nome_arquivo")).toString(),
              QStringLiteral("REMESSA_PEDIDO-01-12-2026.txt"));
}

TEST_F(RavexTest, ClientWithoutATypeGoesWithoutAReferenceGroup) {
    // The column may be null, and then there is no group to create or refer to.
    db.execute(QStringLiteral(
        "update norax_fin.cliente set sequencial_tipo_cliente = null where codigo_cliente = 1001"));
    enviaPedidos({10001});
    const auto chamadas = ravex.chamadas();
    for (const auto& r : chamadas)
        EXPECT_NE(r.path, "/grupo-referencia");
    auto ponto = std::find_if(chamadas.begin(), chamadas.end(),
                              [](const auto& r) { return r.path == "/ponto-referencia"; });
    ASSERT_NE(ponto, chamadas.end());
    // The reference point still carries the key, with an empty string in place of an id.
    EXPECT_EQ(Json::parse(ponto->body)["grupoReferenciaId"], "");
    EXPECT_TRUE(log.textos().contains(QStringLiteral("Pedido 10001 integrado com sucesso...")));
}

TEST_F(RavexTest, EmptySelectionOnlyAuthenticates) {
    // An empty list must end quietly: no record is sent and not even a log line is written.
    enviaPedidos({});
    EXPECT_TRUE(ravex.chamadas().empty());
    EXPECT_TRUE(log.linhas.isEmpty());
}

// A failed call ends the whole batch; what was sent before keeps its ids; the failure is logged.
struct CasoFalha {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must
    // differ between cases.
    const char* nome;
    const char* caminho;
    // Status and body of the scripted answer, optionally followed by a delay and a redirect
    // target; the cases that leave those out answer at once.
    RavexFalso::Roteiro resposta;
    // The whole red line, which quotes the answer's body as received; an empty body leaves nothing
    // between the dash and the comma.
    const char* linhaVermelha;
    // The logged state depends on the status: 500 counts as the server's, 302 as the client's, and
    // a 200 whose content is not accepted as a plain failure.
    const char* situacao;
    int resolve; // a failed call is marked for attention, whatever status it came with
};

// GoogleTest finds this through the argument's type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const CasoFalha& caso, std::ostream* os) {
    *os << caso.nome;
}

// Joins the fake service's fixture with the parameter access that TEST_P needs, so each case
// starts from a fresh fixture.
class FalhaDoServico : public RavexTest, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaDoServico, EndsTheBatchWithItsMessageAndALogRow) {
    const CasoFalha& caso = GetParam();
    ravex.roteiro(caso.caminho, caso.resposta);
    // The second order is there only to show that the batch stops: it would be sent if the failure
    // ended just the first one.
    enviaPedidos({10001, 10002});

    // Exactly one red line: the failure is reported once, even though it ends both the order and
    // the batch.
    EXPECT_EQ(log.textos(CorLog::Vermelho), QStringList{QString::fromUtf8(caso.linhaVermelha)});
    EXPECT_TRUE(monitoramento->houveFalha());
    // Nothing of the second order was sent, and the first is not booked.
    for (const auto& r : ravex.chamadas())
        EXPECT_EQ(r.body.find("Hipermercado"), std::string::npos);
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_ven.pedido_integracao")).toInt(), 0);
    // Without a stored id the next send will try the order again, while the products below are not
    // sent twice.
    EXPECT_TRUE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 10001"))
            .isNull());
    // The products sent before the failure keep their ids.
    EXPECT_EQ(escalar(db, QStringLiteral("select count(id_integracao_ravex) from norax_ven.produto")).toInt(),
              2);
    const db::Result linhas = logIntegracao();
    ASSERT_GE(linhas.rowCount(), 1);
    // The failing call is the last one made, so its row is the last in the log.
    const int ultima = linhas.rowCount() - 1;
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("nome_recurso")).toString(),
              QStringLiteral("enviarPedido"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio de Pedido Pendente INCLUSÃO"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("situacao")).toString(), QString::fromUtf8(caso.situacao));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("resolve_integracao")).toInt(), caso.resolve);
    // The first 20 characters, up to the "e" of the second key, are enough to show that the
    // order's body was logged although the call failed.
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("json_envio")).toString().left(20),
              QStringLiteral(R"({"numero":"10001","e)"));
}

// Each case scripts only the order call, so everything before it succeeds. A 200 alone does not
// count as success: the body must be JSON, success must be the boolean true and not the text
// "True", and data must hold a whole number of at most 15 digits. 401.5 fails on its fraction and
// 4010000000000000 on its 16 digits. The redirect is not followed; it is reported with its empty
// body.
INSTANTIATE_TEST_SUITE_P(
    Ravex, FalhaDoServico,
    ::testing::Values(
        CasoFalha{
            "ServerError",
            "/pedido",
            {500, R"({"message":"Erro interno"})"},
            R"(Atenção! Falha no Envio do Pedido - {"message":"Erro interno"}, verique no console de integração)",
            "Integração Pendente (Servidor)",
            1},
        CasoFalha{
            "SuccessFalse",
            "/pedido",
            {200, R"({"success":false,"errors":["Ponto inválido"]})"},
            R"(Atenção! Falha no Envio do Pedido - {"success":false,"errors":["Ponto inválido"]}, verique no console de integração)",
            "Integração Pendente (Falha)",
            1},
        CasoFalha{
            "SuccessWithCapitalT",
            "/pedido",
            {200, R"({"success":"True","data":9})"},
            R"(Atenção! Falha no Envio do Pedido - {"success":"True","data":9}, verique no console de integração)",
            "Integração Pendente (Falha)",
            1},
        CasoFalha{"NotJson",
                  "/pedido",
                  {200, "OK"},
                  "Atenção! Falha no Envio do Pedido - OK, verique no console de integração",
                  "Integração Pendente (Falha)",
                  1},
        CasoFalha{"NoIdInTheAnswer",
                  "/pedido",
                  {200, R"({"success":true})"},
                  R"(Atenção! Falha no Envio do Pedido - {"success":true}, verique no console de integração)",
                  "Integração Pendente (Falha)",
                  1},
        // An id the order's 15-digit column would round into another, or could not hold.
        CasoFalha{
            "IdWithAFraction",
            "/pedido",
            {200, R"({"success":true,"data":401.5})"},
            R"(Atenção! Falha no Envio do Pedido - {"success":true,"data":401.5}, verique no console de integração)",
            "Integração Pendente (Falha)",
            1},
        CasoFalha{
            "IdPast15Digits",
            "/pedido",
            {200, R"({"success":true,"data":4010000000000000})"},
            R"(Atenção! Falha no Envio do Pedido - {"success":true,"data":4010000000000000}, verique no console de integração)",
            "Integração Pendente (Falha)",
            1},
        CasoFalha{"RedirectElsewhere",
                  "/pedido",
                  {302, "", 0, "http://198.51.100.7/pedido"},
                  "Atenção! Falha no Envio do Pedido - , verique no console de integração",
                  "Integração Pendente (Cliente)",
                  1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RavexTest, ServiceStallingPastTheTimeOutFailsWithAnEmptyAnswer) {
    // The body is the one that would succeed; only the delay makes the call fail.
    ravex.roteiro("/pedido", {200, R"({"success":true,"data":401})", 12});
    enviaPedidos({10001});
    // An answer that comes too late is treated as none, so the message quotes an empty text, and
    // no status is there to place the failure with the server or the client.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{
                  QStringLiteral("Atenção! Falha no Envio do Pedido - , verique no console de integração")});
    const db::Result linhas = logIntegracao();
    EXPECT_EQ(linhas.value(linhas.rowCount() - 1, QStringLiteral("situacao")).toString(),
              QStringLiteral("Integração Pendente (Falha)"));
    // The late answer held id 401, which must not be stored once the call has been given up.
    EXPECT_TRUE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 10001"))
            .isNull());
}

TEST_F(RavexTest, TokenTheServiceNoLongerAcceptsEndsTheSendAtTheFirstCall) {
    // This first send logs in and stores the token that the second one will pick up.
    enviaPedidos({10001});
    ravex.expiraTokens();
    log.linhas.clear();
    monitoramento = novoMonitoramento();
    // Order 10002 is used because every id of 10001 now exists, so sending that one again would
    // make no call that could be refused.
    enviaPedidos({10002});

    // The stored token is younger than two hours, so it is used, and refused.
    EXPECT_EQ(ravex.tokensEmitidos(), 1);
    // The refusal comes at the reference group, the first record of the order, and no new login is
    // tried: the count above stays at 1.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "
                                         R"({"message":"Authorization has been denied for this request."})"
                                         ", verifique no console de integração")});
    // The member aborts: the action's handler writes its row under the member's resource.
    const db::Result linhas = logIntegracao();
    const int ultima = linhas.rowCount() - 1;
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("nome_recurso")).toString(),
              QStringLiteral("enviarGrupoReferencia"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio de Grupo de Referência Pendente INCLUSÃO"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("situacao")).toString(),
              QStringLiteral("Integração Pendente (Cliente)"));
    // On failure the reference group's row carries the order number, where a successful one leaves
    // the key empty.
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("chave")).toString(), QStringLiteral("10002"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("json_envio")).toString(),
              QStringLiteral(R"({"nome":"Padaria"})"));
}

TEST_F(RavexTest, OrderAnotherSessionIsSendingIsLeftToIt) {
    // Another console holds the order while it sends it.
    TestDatabase& base = *testDb;
    // A second connection is needed because advisory locks belong to a session, and the session
    // that holds one can take it again. It stays open until the end of the test, so the lock is
    // held during the whole send.
    db::Database outra;
    outra.open(base.conninfo());
    // The key has a fixed prefix above bit 40 and the order number below it, so it cannot meet
    // other keys as long as order numbers stay under 2 to the power of 40. The widening to 64 bits
    // has to come before the shift. A send must build the same key, or the two would not exclude
    // each other.
    ASSERT_TRUE(outra
                    .query(QStringLiteral("select pg_try_advisory_lock(:k) as ok"),
                           {{QStringLiteral("k"), (qlonglong(0x5256) << 40) + 10001}})
                    .value(0, QStringLiteral("ok"))
                    .toBool());
    enviaPedidos({10001, 10002});

    // Unlike a failed call, a locked order does not end the batch: it is skipped with one red line
    // and 10002 is still sent.
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral(
                  "Pedido 10001 está sendo enviado por outro usuário; ele não foi enviado agora.")});
    for (const auto& r : ravex.chamadas()) {
        // The search includes the key name because product 10001 has the same number as the order
        // and may rightly appear in the other order's bodies.
        EXPECT_EQ(r.body.find(R"("numero":"10001")"), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find("Bom Preço"), std::string::npos) << r.body;
    }
    EXPECT_TRUE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 10001"))
            .isNull());
    EXPECT_FALSE(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_ven.pedido where sequencial_pedido = 10002"))
            .isNull());
    // The skipped order counts as a failure of the send, even though the other order went through.
    EXPECT_TRUE(monitoramento->houveFalha());
}

} // namespace

namespace {

TEST_F(RavexTest, WeightsPerProductCountShippedFiguresAndAverageWeights) {
    // Item 100011 becomes shipped with a weighed 6.25 kg, and 100013 adds an unshipped line of the
    // same product, so one product mixes both ways of counting.
    db.executeScript(QStringLiteral(R"SQL(
UPDATE norax_ven.item_pedido SET expedido = 1, quantidade_peso = 6.25, modo_embarque = 'A'
 WHERE sequencial_item_pedido = 100011;
INSERT INTO norax_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
                                   quantidade, peso_medio_estoque, valor_unitario, expedido)
VALUES (100013, 10001, 1, 'P', 1.0, 0.5, 32.90, 0);
)SQL"));
    const db::Result peso = ravex::Q_Peso(db, 1, 10001);
    // Three items but two rows: the lines of one product are added together.
    ASSERT_EQ(peso.rowCount(), 2);
    // Product 10001: 5.5 shipped plus 1 kg of 0.5 kg pieces; 6.25 kg weighed at shipping plus 1 kg.
    EXPECT_EQ(peso.value(0, QStringLiteral("codigo_produto")).toInt(), 10001);
    // One kilogram at 0.5 kg a piece makes 2 pieces. With the 5.5 shipped that is 7.5, which comes
    // out as a whole 8.00. Comparing text also fixes the two decimals.
    EXPECT_EQ(peso.value(0, QStringLiteral("quantidade_caixa")).toString(), QStringLiteral("8.00"));
    EXPECT_EQ(peso.value(0, QStringLiteral("peso_bruto")).toString(), QStringLiteral("7.25"));
    // Product 10003: 3 boxes of the product's 4.08 kg.
    EXPECT_EQ(peso.value(1, QStringLiteral("quantidade_caixa")).toString(), QStringLiteral("3.00"));
    EXPECT_EQ(peso.value(1, QStringLiteral("peso_bruto")).toString(), QStringLiteral("12.24"));

    enviaPedidos({10001});
    const auto chamadas = ravex.chamadas();
    auto pedido =
        std::find_if(chamadas.begin(), chamadas.end(), [](const auto& r) { return r.path == "/pedido"; });
    ASSERT_NE(pedido, chamadas.end());
    // The order's body takes over the weight computed by the query, 6.25 + 1, as text with two
    // decimals. Without the changes above the same order is sent with "5.50".
    EXPECT_EQ(Json::parse(pedido->body)["pesoBruto"], "7.25");
    EXPECT_EQ(Json::parse(pedido->body)["pesoLiquido"], "7.25");
}

// A shipped item counts its shipped figures only when its shipping mode is known and not "B": as the
// host database compares, no mode (null or empty) is not "not B".
TEST_F(RavexTest, ShippedItemsWithoutAShippingModeCountAsNotShipped) {
    // The two items cover both forms of a missing mode: null on 100021 and an empty text on
    // 100022. Null already fails a "not equal to B" test in SQL, but PostgreSQL finds an empty
    // text different from "B", so the query has to treat it as missing explicitly. The shipped
    // figures 9 and 7 are far from the right results, so using either would show.
    db.executeScript(QStringLiteral(R"SQL(
UPDATE norax_ven.item_pedido SET expedido = 1, quantidade_expedido = 9, modo_embarque = NULL
 WHERE sequencial_item_pedido = 100021;
INSERT INTO norax_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
                                   quantidade, peso_medio_estoque, valor_unitario, expedido, quantidade_expedido,
                                   modo_embarque)
VALUES (100022, 10002, 1, 'P', 1.0, 0.5, 32.90, 1, 7, '');
)SQL"));
    const db::Result peso = ravex::Q_Peso(db, 1, 10002);
    ASSERT_EQ(peso.rowCount(), 2);
    // Product 10001: 1 kg of 0.5 kg pieces, not the 7 shipped; product 10003: 2 units, not the 9 shipped.
    EXPECT_EQ(peso.value(0, QStringLiteral("quantidade_caixa")).toString(), QStringLiteral("2.00"));
    // Both results are 2.00 for different reasons: above, 1.0 kg divided by 0.5 kg a piece, and
    // here the ordered quantity itself.
    EXPECT_EQ(peso.value(1, QStringLiteral("quantidade_caixa")).toString(), QStringLiteral("2.00"));
}

} // namespace
