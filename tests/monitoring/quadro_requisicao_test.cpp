// What every monitoring operation shares: reading answers, the status check, the integration log,
// the parameter check and authentication with the token kept between actions.
#include "monitoring/campos_json.h"
#include "platform/silent_abort.h"
#include "platform/workstation_clock.h"
#include "ravex_fixture.h"

#include <nlohmann/json.hpp>

namespace {

struct CasoCampo {
    const char* json;
    const char* chave;
    const char* esperado;
};

TEST(GetCamposJsonString, FindsTheFirstScalarDepthFirst) {
    const CasoCampo casos[] = {
        {R"({"data":{"id":12},"success":true})", "success", "true"},
        {R"({"data":{"id":12},"success":true})", "id", "12"},
        {R"({"success":true,"data":4711})", "data", "4711"},
        {R"({"data":{"id":12}})", "data", ""}, // an object is never the value
        {R"({"itens":[{"id":"a1"},{"id":"b2"}]})", "id", "a1"},
        {R"({"itens":[],"id":7})", "id", "7"},
        {R"({"a":{"b":{"id":""}},"id":"9"})", "id", "9"}, // an empty find lets the outer level go on
        {R"({" ID ":"x"})", "id", "x"},
        {R"({"Success":"True"})", "success", "True"},
        {R"({"nome":"São Paulo"})", "nome", "S?o Paulo"},
        {R"({"v":1.50,"n":null})", "v", "1.5"},
        {R"({"n":null})", "n", ""},
        {"não é JSON", "id", ""},
        {R"([{"id":1}])", "id", ""},
        {"", "id", ""},
    };
    for (const CasoCampo& c : casos)
        EXPECT_EQ(getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.chave)),
                  QString::fromUtf8(c.esperado))
            << c.json << " / " << c.chave;
}

TEST(VerificarStatusResposta, RaisesForClientErrorsOnly) {
    const std::pair<int, const char*> casos[] = {
        {400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
        {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
        {409, "Falha de Comunicação"},
        {499, "Falha de Comunicação"},
    };
    for (const auto& [status, mensagem] : casos) {
        try {
            MonitoramentoViagens::verificarStatusResposta(status);
            ADD_FAILURE() << status << " raised nothing";
        } catch (const std::runtime_error& erro) {
            EXPECT_STREQ(erro.what(), mensagem) << status;
        }
    }
    for (int status : {200, 201, 302, 399, 500, 999})
        EXPECT_NO_THROW(MonitoramentoViagens::verificarStatusResposta(status)) << status;
}

using QuadroTest = RavexTest;

TEST_F(QuadroTest, LogRowSituationFollowsTheStatus) {
    const std::tuple<int, const char*, int> casos[] = {
        {200, "Integração Concluida", 0},
        {299, "Integração Concluida", 0},
        {300, "Integração Pendente (Cliente)", 1},
        {414, "Integração Pendente (Cliente)", 1},
        {450, "ERRO DESCONHECIDO", 1},
        {500, "Integração Pendente (Servidor)", 1},
        {511, "Integração Pendente (Servidor)", 1},
        {999, "Integração Pendente (Falha)", 1},
        {199, "ERRO DESCONHECIDO", 1},
    };
    for (const auto& [status, situacao, resolve] : casos)
        monitoramento->gravarLogIntegracao(QStringLiteral("enviarPedido"), 0, QStringLiteral("Teste"),
                                           QStringLiteral("{}"), QStringLiteral("{}"),
                                           QString::number(status), status, 10);
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), int(std::size(casos)));
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const auto& [status, situacao, resolve] = casos[i];
        EXPECT_EQ(linhas.value(i, QStringLiteral("situacao")).toString(), QString::fromUtf8(situacao))
            << status;
        EXPECT_EQ(linhas.value(i, QStringLiteral("resolve_integracao")).toInt(), resolve) << status;
    }
}

TEST_F(QuadroTest, LogRowTextsKindsCutAndPointer) {
    const QDateTime agora(QDate(2026, 12, 15), QTime(9, 41, 7));
    relogio::substitui([agora] { return agora; });
    const QString longa = QStringLiteral("{\"x\":\"") + QString(2100, u'á') + QStringLiteral("\"}");
    monitoramento->gravarLogIntegracao(QStringLiteral("ENVIARPRODUTOS"), 2, QString(), longa,
                                       QStringLiteral("{\"a\":1}"), QStringLiteral("10001"), 200, 10);
    monitoramento->gravarLogIntegracao(
        QStringLiteral("enviarPedido"), 4, QStringLiteral("Alteração de teste"),
        QStringLiteral("senha s3gr3d0!x no eco"), QString(), QString(), 500, 10);
    monitoramento->gravarLogIntegracao(QStringLiteral("naoExiste"), 0, QStringLiteral("x"), QString(),
                                       QString(), QString(), 200, 10);
    relogio::substitui({});

    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2); // no row for a resource the API lacks
    EXPECT_EQ(linhas.value(0, QStringLiteral("identificador")).toString(), QStringLiteral("CONSULTA"));
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_retorno")).toString(), longa);
    EXPECT_EQ(linhas.value(0, QStringLiteral("mensagem_retorno")).toString(), longa.left(2000));
    EXPECT_EQ(linhas.value(1, QStringLiteral("identificador")).toString(),
              QStringLiteral("Alteração de teste PATCH"));
    // A password echoed by a service is masked once the frame has seen it.
    monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10);
    monitoramento->gravarLogIntegracao(QStringLiteral("enviarPedido"), 0, QString(),
                                       QStringLiteral("eco s3gr3d0!x"), QString(), QString(), 500, 10);
    EXPECT_EQ(escalar(db, QStringLiteral("select json_retorno from norax_mat.integracao_log "
                                         "order by id_integracao_log desc limit 1"))
                  .toString(),
              QStringLiteral("eco *****"));
    EXPECT_EQ(escalar(db, QStringLiteral("select timestamp_log from norax_mat.integracao_log "
                                         "order by id_integracao_log limit 1"))
                  .toDateTime(),
              agora);
    EXPECT_EQ(escalar(db, QStringLiteral("select ponteiro_integracao from norax_mat.integracao_recurso "
                                         "where id_integracao_recurso = 6"))
                  .toDateTime(),
              agora);
}

TEST_F(QuadroTest, RouteRetrievalKeepsItsOwnPointer) {
    db.execute(
        QStringLiteral("insert into norax_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
                       "nome_recurso, stored_procedure) values (20, 10, 'obterRotas', '/rotas')"));
    monitoramento->gravarLogIntegracao(QStringLiteral("obterRotas"), 0, QString(), QString(), QString(),
                                       QString(), 200, 10);
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_mat.integracao_log")).toInt(), 1);
    EXPECT_TRUE(escalar(db, QStringLiteral("select ponteiro_integracao from norax_mat.integracao_recurso "
                                           "where id_integracao_recurso = 20"))
                    .isNull());
}

TEST_F(QuadroTest, StoredTokenIsReusedUntilTwoHoursAfterTheLoginPointer) {
    const QDateTime ponteiro(QDate(2026, 12, 15), QTime(8, 0, 0));
    db.execute(QStringLiteral(
        "update norax_mat.integracao_api set token = 'guardado-1' where id_integracao_api = 10"));
    db.execute(QStringLiteral("update norax_mat.integracao_recurso set ponteiro_integracao = :p "
                              "where id_integracao_recurso = 1"),
               {{QStringLiteral("p"), ponteiro}});

    relogio::substitui([ponteiro] { return ponteiro.addSecs(120 * 60); });
    EXPECT_TRUE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    EXPECT_EQ(monitoramento->accessToken, QStringLiteral("guardado-1"));
    EXPECT_EQ(ravex.tokensEmitidos(), 0);

    relogio::substitui([ponteiro] { return ponteiro.addSecs(121 * 60); });
    EXPECT_TRUE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    relogio::substitui({});
    EXPECT_EQ(ravex.tokensEmitidos(), 1);
    EXPECT_EQ(monitoramento->accessToken, QString::fromStdString(ravex.ultimoToken()));
    EXPECT_EQ(escalar(db, QStringLiteral("select token from norax_mat.integracao_api")).toString(),
              QString::fromStdString(ravex.ultimoToken()));
    EXPECT_TRUE(log.linhas.isEmpty()); // neither password nor token on screen
}

TEST_F(QuadroTest, RefusedLoginKeepsTheOldTokenAndLogsAFailure) {
    db.execute(QStringLiteral("update norax_mat.integracao_api set token = 'antigo', senha = 'errada'"));
    EXPECT_FALSE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    EXPECT_TRUE(monitoramento->vErro);
    EXPECT_EQ(monitoramento->vIdentificador, QStringLiteral("Validação Token Pendente"));
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral(
                  "Erro ao executar "
                  R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos"})")});
    EXPECT_EQ(escalar(db, QStringLiteral("select token from norax_mat.integracao_api")).toString(),
              QStringLiteral("antigo"));
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 1);
    EXPECT_EQ(linhas.value(0, QStringLiteral("identificador")).toString(),
              QStringLiteral("Atualização Token Falha INCLUSÃO"));
    EXPECT_EQ(linhas.value(0, QStringLiteral("situacao")).toString(),
              QStringLiteral("Integração Pendente (Falha)"));
    EXPECT_FALSE(linhas.value(0, QStringLiteral("json_envio")).toString().contains(QStringLiteral("errada")));
}

TEST_F(QuadroTest, LoginNotConfiguredRefusesTheAction) {
    struct Caso {
        const char* ajuste;
        const char* identificador;
    };
    const Caso casos[] = {
        {"delete from norax_mat.integracao_recurso where nome_recurso = 'Authenticate'",
         "Autenticação Pendente"},
        {"update norax_mat.integracao_api set senha = '   '", "Autenticação Pendente"},
        {"update norax_mat.integracao_api set usuario = null", "Autenticação Pendente"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ajuste);
        db.executeScript(QStringLiteral("begin"));
        db.executeScript(QString::fromUtf8(caso.ajuste));
        log.linhas.clear();
        monitoramento = novoMonitoramento();
        EXPECT_THROW(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10), SilentAbort);
        EXPECT_EQ(monitoramento->vIdentificador, QString::fromUtf8(caso.identificador));
        EXPECT_EQ(monitoramento->vStatusCode, 999);
        EXPECT_EQ(
            log.textos(CorLog::Vermelho),
            QStringList{QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração")});
        db.executeScript(QStringLiteral("rollback"));
    }
    EXPECT_EQ(ravex.recebidas().size(), 0u);
}

TEST_F(QuadroTest, OrderSendWithoutLoginResourceEndsBeforeAnyCall) {
    db.execute(
        QStringLiteral("delete from norax_mat.integracao_recurso where nome_recurso = 'Authenticate'"));
    enviaPedidos({10001});
    EXPECT_EQ(ravex.recebidas().size(), 0u);
    EXPECT_EQ(log.textos(), QStringList{QStringLiteral(
                                "Atenção, recurso login não parametrizado no Console de Integração")});
    EXPECT_TRUE(escalar(db, QStringLiteral("select id_integracao_ravex from norax_fin.tipo_cliente where "
                                           "sequencial_tipo_cliente = 1"))
                    .isNull());
}

TEST_F(QuadroTest, ConsoleActionsNeedRavexAsTheMonitoringService) {
    db.execute(
        QStringLiteral("update norax_ven.parametros set layout_integracao = 'T', id_api_carga_trafegus = 10, "
                       "codigo_pgr_padrao = 'PGR1'"));
    monitoramento = novoMonitoramento();
    enviaPedidos({10001});
    enviaVeiculos({1});
    const QString mensagem =
        QStringLiteral("Atenção, a empresa não utiliza a Ravex como sistema de monitoramento. "
                       "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    EXPECT_EQ(log.textos(), (QStringList{mensagem, mensagem}));
    EXPECT_TRUE(ravex.recebidas().empty());
}

TEST_F(QuadroTest, TrafegusCarriesBasicAuthenticationAndNeverAsksForAToken) {
    db.execute(QStringLiteral(
        "update norax_ven.parametros set layout_integracao = 'T', id_api_carga_trafegus = 10"));
    monitoramento = novoMonitoramento();
    EXPECT_EQ(monitoramento->vIdApi, 10);
    ASSERT_TRUE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    QString corpo;
    monitoramento->envia("GET", ravex.url() + QStringLiteral("/veiculo/ABC1234"), JsonOrdenado::object(),
                         corpo);
    const auto recebidas = ravex.recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].path, "/veiculo/ABC1234");
    // base64("integra:s3gr3d0!x")
    EXPECT_EQ(recebidas[0].header("Authorization"), "Basic aW50ZWdyYTpzM2dyM2QwIXg=");
}

TEST_F(QuadroTest, PathfindLogsInWithJsonAndTheLogHidesItsKey) {
    db.execute(QStringLiteral(
        "update norax_ven.parametros set layout_integracao = 'P', id_api_carga_pathfind = 10"));
    db.execute(QStringLiteral("update norax_mat.integracao_api set dominio = ' OP77 '"));
    ravex.roteiro("/token", {200, R"({"token":"pf-token-9","validade":3600})"});
    monitoramento = novoMonitoramento();
    ASSERT_TRUE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    const auto recebidas = ravex.recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recebidas[0].body, R"({"operationCode":"OP77","userCode":"integra","uuid":"s3gr3d0!x"})");
    EXPECT_EQ(monitoramento->accessToken, QStringLiteral("pf-token-9"));
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 1);
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_envio")).toString(),
              QStringLiteral(R"({"operationCode":"OP77","userCode":"integra","uuid":"*****"})"));
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_retorno")).toString(),
              QStringLiteral(R"({"token":"*****","validade":3600})"));
}

// The login answer is logged with its token blanked whatever form the token takes or the status the
// answer came with; the raw text is masked only for secrets long enough not to stand in other values.
struct CasoMascara {
    const char* nome;
    int status;
    const char* resposta;
    std::vector<const char*> segredos; // none of them in any log column or line
    const char* retornoLogado;
};

void PrintTo(const CasoMascara& caso, std::ostream* os) {
    *os << caso.nome;
}

class MascaraTest : public RavexTest, public ::testing::WithParamInterface<CasoMascara> {};

TEST_P(MascaraTest, LoginAnswerNeverReachesTheLogsWithItsToken) {
    const CasoMascara& caso = GetParam();
    ravex.roteiro("/token", {caso.status, caso.resposta});
    monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10);
    // A later answer that echoes the token, escaped as JSON writes it.
    monitoramento->gravarLogIntegracao(QStringLiteral("enviarPedido"), 0, QStringLiteral("Eco"),
                                       QString::fromUtf8(caso.resposta), QString(), QString(), 500, 10);

    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2);
    EXPECT_EQ(linhas.value(0, QStringLiteral("json_retorno")).toString(),
              QString::fromUtf8(caso.retornoLogado));
    QStringList tudo = log.textos();
    for (int i = 0; i < linhas.rowCount(); ++i)
        for (const char* coluna :
             {"json_envio", "json_retorno", "mensagem_retorno", "identificador", "chave"})
            tudo << linhas.value(i, QString::fromLatin1(coluna)).toString();
    tudo << monitoramento->vJsonRetorno;
    for (const char* segredo : caso.segredos)
        for (const QString& texto : tudo)
            EXPECT_FALSE(texto.contains(QString::fromUtf8(segredo)))
                << segredo << " in " << texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ravex, MascaraTest,
    ::testing::Values(CasoMascara{"EscapedSlash",
                                  200,
                                  R"({"access_token":"pf\/tok+9Zz==","token_type":"bearer"})",
                                  {"pf/tok+9Zz==", R"(pf\/tok+9Zz==)"},
                                  R"({"access_token":"*****","token_type":"bearer"})"},
                      CasoMascara{"EscapedSlashInTheMiddle",
                                  200,
                                  R"({"access_token":"abc\/def123","token_type":"bearer"})",
                                  {"abc/def123", R"(abc\/def123)"},
                                  R"({"access_token":"*****","token_type":"bearer"})"},
                      CasoMascara{"NumericToken",
                                  200,
                                  R"({"access_token":98765432101,"token_type":"bearer"})",
                                  {"98765432101"},
                                  R"({"access_token":"*****","token_type":"bearer"})"},
                      CasoMascara{"TokenInARefusal",
                                  401,
                                  R"({"access_token":"zz-recusado-77","error":"expired"})",
                                  {"zz-recusado-77"},
                                  R"({"access_token":"*****","error":"expired"})"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(QuadroTest, AOneCharacterPasswordLeavesOtherValuesWhole) {
    db.execute(QStringLiteral("update norax_mat.integracao_api set senha = '0'"));
    ravex.roteiro("/token", {200, R"({"access_token":"tok-curta-123456","token_type":"bearer"})"});
    monitoramento = novoMonitoramento();
    ASSERT_TRUE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    // The form with the password is never logged: the login row keeps an empty object.
    EXPECT_EQ(logIntegracao().value(0, QStringLiteral("json_envio")).toString(), QStringLiteral("{}"));

    const QString resposta = QStringLiteral(R"({"success":true,"data":401,"host":"127.0.0.1"})");
    monitoramento->gravarLogIntegracao(QStringLiteral("enviarPedido"), 0, QStringLiteral("Envio 10"),
                                       resposta, QStringLiteral(R"({"valor":"100.00"})"),
                                       QStringLiteral("10001"), 200, 10);
    monitoramento->exibirLog(QStringLiteral("Pedido 10001 enviado a 127.0.0.1"), CorLog::Preto);

    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2);
    EXPECT_EQ(linhas.value(1, QStringLiteral("json_retorno")).toString(), resposta);
    EXPECT_EQ(linhas.value(1, QStringLiteral("json_envio")).toString(),
              QStringLiteral(R"({"valor":"100.00"})"));
    EXPECT_EQ(linhas.value(1, QStringLiteral("chave")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(linhas.value(1, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio 10 INCLUSÃO"));
    EXPECT_EQ(log.textos().last(), QStringLiteral("Pedido 10001 enviado a 127.0.0.1"));
}

// The login pointer dates the token: a failed login leaves it, so an expired token is not taken for
// a fresh one for two more hours.
TEST_F(QuadroTest, AFailedLoginDoesNotDateTheOldToken) {
    const QDateTime ponteiro(QDate(2026, 12, 15), QTime(6, 0, 0));
    db.execute(QStringLiteral("update norax_mat.integracao_api set token = 'vencido'"));
    db.execute(QStringLiteral("update norax_mat.integracao_recurso set ponteiro_integracao = :p "
                              "where id_integracao_recurso = 1"),
               {{QStringLiteral("p"), ponteiro}});
    relogio::substitui([ponteiro] { return ponteiro.addSecs(3 * 3600); });
    ravex.roteiro("/token", {503, R"({"message":"indisponível"})"});
    EXPECT_FALSE(monitoramento->Autenticacao(QStringLiteral("Authenticate"), 10));
    relogio::substitui({});
    EXPECT_EQ(escalar(db, QStringLiteral("select ponteiro_integracao from norax_mat.integracao_recurso "
                                         "where id_integracao_recurso = 1"))
                  .toDateTime(),
              ponteiro);
    EXPECT_EQ(logIntegracao().rowCount(), 1); // the failed login's own row
}

// The parameter check: which refusals a service, a load status and an action give.
struct CasoValidacao {
    const char* letra;
    const char* ajuste; // SQL run first
    int status;
    const char* acao;
    std::vector<const char*> mensagens;
};

void PrintTo(const CasoValidacao& caso, std::ostream* os) {
    *os << caso.letra << " " << caso.status << " " << caso.acao;
}

class ValidaParametrizacaoTest : public RavexTest, public ::testing::WithParamInterface<CasoValidacao> {};

TEST_P(ValidaParametrizacaoTest, RefusesWithTheRightMessages) {
    const CasoValidacao& caso = GetParam();
    db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa, status_monitoramento) VALUES (900, 1, %1);
UPDATE norax_ven.pedido SET sequencial_romaneio = 900, rota_monitoramento_id = 'R1', rota_monitoramento_poi = 'P1';
UPDATE norax_ven.parametros SET layout_integracao = '%2', id_api_carga_pathfind = 10, id_api_carga_trafegus = 10,
                                codigo_pgr_padrao = 'PGR1';
)SQL")
                         .arg(caso.status)
                         .arg(QString::fromLatin1(caso.letra)));
    if (*caso.ajuste)
        db.executeScript(QString::fromUtf8(caso.ajuste));
    monitoramento = novoMonitoramento();
    monitoramento->vSequencialRomaneio = 900;
    monitoramento->actionButton = QString::fromUtf8(caso.acao);
    const bool resultado = monitoramento->ValidaParametrizacao(QChar(caso.letra[0]), 10);
    QStringList esperadas;
    for (const char* m : caso.mensagens)
        esperadas << QString::fromUtf8(m);
    EXPECT_EQ(log.textos(CorLog::Vermelho), esperadas);
    EXPECT_EQ(resultado, esperadas.isEmpty());
    EXPECT_EQ(monitoramento->vErro, !esperadas.isEmpty());
}

const char* const semApi =
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
    "Parâmetros Comerciais, aba Sistema Monitoramento";

INSTANTIATE_TEST_SUITE_P(
    Regras, ValidaParametrizacaoTest,
    ::testing::Values(
        CasoValidacao{"X", "", 0, "Envia Pedido", {}},
        CasoValidacao{
            "X", "UPDATE norax_ven.parametros SET id_api_ravex = NULL", 0, "Envia Pedido", {semApi}},
        CasoValidacao{"P", "", 2, "Resolve", {}},
        CasoValidacao{"P", "", 2, "Envia", {"Viagem em Liberação, utilize a opção Resolve"}},
        CasoValidacao{"P", "", 1, "Cancela", {"Atenção viagem não liberada!"}},
        CasoValidacao{"P",
                      "UPDATE norax_ven.parametros SET id_api_carga_pathfind = NULL",
                      3,
                      "Envia",
                      {semApi, "Viagem Liberada"}},
        CasoValidacao{
            "P",
            "UPDATE norax_ven.pedido SET rota_monitoramento_id = NULL WHERE sequencial_pedido = 10002",
            1,
            "Envia",
            {"Atenção, pedido 10002 não possui id de monitoramento informado "}},
        CasoValidacao{"P",
                      "UPDATE norax_ven.pedido SET rota_monitoramento_poi = NULL",
                      1,
                      "Envia",
                      {"Atenção, pedido  não possui poi de monitoramento informado "}},
        CasoValidacao{"T", "", 1, "Envia", {"Atenção Viagem Agendada, utilize a opção resolve!"}},
        CasoValidacao{"T", "", 0, "Resolve", {"Atenção, viagem não enviada, utilize o botão Envia"}},
        CasoValidacao{
            "T",
            "UPDATE norax_ven.parametros SET codigo_pgr_padrao = NULL",
            3,
            "Cancela",
            {"Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
             "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento",
             "Atenção, Viagem Cancelada"}},
        CasoValidacao{"T", "", 2, "Envia", {"Atenção Viagem Enviada!"}}));

} // namespace
