// The Trafegus load actions: vehicle, driver, assistant and carrier searched and registered, the trip
// document inserted and made effective ("Envia"), retried ("Resolve") and cancelled ("Cancela"),
// against a Trafegus on 127.0.0.1 that takes basic authentication and its application header.
#include "monitoring/escolha_servico.h"
#include "monitoring/ravex_fixture.h"
#include "platform/workstation_clock.h"
#include "support/fake_http_server.h"
#include "support/falha_servico.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

namespace {

using Json = nlohmann::ordered_json;

// "Basic " + base64("trf.user:trf-s3nh4")
const char* const autorizacao = "Basic dHJmLnVzZXI6dHJmLXMzbmg0";

// Company 3 monitors at Trafegus (API 30, application code 415). Load 800: vehicle RTB 2C34, driver
// José (entity 950), assistant Márcio (entity 951), carrier Transportes Serra; order 30001 to client
// 2001 loaded first, order 30002 to client 2003 shipped to 2002 at its delivery place in Rio, loaded
// second. One invoice each; an authorised transport document covers the second.
class ViagemTrafegusTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The workstation in Brasília: local times go out with their offset.
        const char* tz = std::getenv("TZ");
        tzAnterior = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "America/Sao_Paulo", 1);
        tzset();
        relogio::substitui([] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0)); });
        auto responde = [this](const httplib::Request& req, httplib::Response& res) {
            const std::string chamada = req.method + " " + req.path;
            bool gravada = false, demora = false;
            {
                std::lock_guard trava(mutex);
                recebidas.push_back({chamada, req.body, req.get_header_value("Authorization"),
                                     req.get_header_value("X-App-Trafegus"), req.target});
                if (chamada == "POST /viagem")
                    viagemGravada = true;
                gravada = viagemGravada;
                demora = demoraViagem;
            }
            // The trip is stored before the answer, which may come too late.
            if (chamada == "POST /viagem" && demora)
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            if (chamada == "GET /viagem/externo/800") {
                res.set_content(gravada ? R"({"viagem":[{"cod_viagem":445566}]})" : R"({"viagem":[]})",
                                "application/json");
                return;
            }
            const auto it = respostas.find(chamada);
            if (it == respostas.end()) {
                res.status = 404;
                return;
            }
            if (falha && falha->first == chamada) {
                jogaFalha(falha->second, trafegus, res, it->second.second,
                          R"({"motorista":{"codigo":[8801],"nome":null}})", "application/json",
                          it->second.first);
                return;
            }
            res.status = it->second.first;
            if (res.status >= 300 && res.status <= 399)
                res.set_header("Location", "http://203.0.113.7/manutencao");
            res.set_content(it->second.second, "application/json");
        };
        trafegus.server().Get(R"(/.*)", responde);
        trafegus.server().Post(R"(/.*)", responde);
        trafegus.server().Put(R"(/.*)", responde);
        trafegus.start();
        respostas = {
            {"GET /veiculo/RTB2C34", {200, R"({"veiculo":[]})"}},
            {"POST /veiculo", {200, R"({"codigo_veiculo":"7701","error":[]})"}},
            {"GET /motorista/123.456.789-09", {200, R"({"motorista":[{"codigo":8801,"nome":"JOSE"}]})"}},
            {"GET /ajudante/987.654.321-00", {200, "{}"}},
            {"POST /ajudante", {200, R"({"codigo_embarcador":"8802"})"}},
            {"GET /transportador/11222333000144", {200, R"({"transportador":[{"codigo":"61"}]})"}},
            // The formatted document finds the carrier too: only the first test looks at the address.
            {"GET /transportador/11.222.333/0001-44", {200, R"({"transportador":[{"codigo":"61"}]})"}},
            {"POST /viagem", {200, R"({"cod_viagem":445566,"mensagem":["Viagem incluída"]})"}},
            {"PUT /viagem/445566/status", {201, R"({"status":"ok"})"}},
        };

        db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES (3, 'Laticínios Serra Ltda', 'Laticínios Serra', '33.444.555/0001-66', 'Rodovia BR-040, km 12', 'S/N',
        'Distrito Industrial', 'Contagem', 'MG', '32000-000');
INSERT INTO norax_ven.parametros (codigo_empresa, layout_exportacao_dados, layout_integracao, id_api_carga_trafegus,
                                  codigo_pgr_padrao)
VALUES (3, 1, 'T', 30, '777');
INSERT INTO norax_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (1, 30, 'Authenticate', '/'),
       (2, 30, 'BuscarVeiculo', '/veiculo/'), (3, 30, 'EnviarVeiculo', '/veiculo'),
       (4, 30, 'BuscarMotorista', '/motorista/'), (5, 30, 'EnviarMotorista', '/motorista'),
       (6, 30, 'BuscarAjudante', '/ajudante/'), (7, 30, 'EnviarAjudante', '/ajudante'),
       (8, 30, 'BuscarTransportador', '/transportador/'), (9, 30, 'EnviarTransportador', '/transportador'),
       (10, 30, 'InserirViagem', '/viagem'),
       (11, 30, 'AtualizarViagem', '/viagem/:id_viagem/status'),
       (12, 30, 'cancelarViagem', '/viagem/:id_viagem/status');
INSERT INTO norax_fin.cidade (codigo_municipio_ibge, descricao, uf)
VALUES (3106200, 'Belo Horizonte', 'MG'), (3304557, 'Rio de Janeiro', 'RJ');
INSERT INTO norax_fin.cliente
    (codigo_cliente, razao_social, nome_fantazia, cgc, endereco, numero, bairro, cidade, uf, cep, latitude, longitude)
VALUES
    (2001, 'Panificação São João Ltda', 'PANIFICAÇÃO SÃO JOÃO', '12.345.678/0001-90', '  Rua das Flores ', '100',
     'Centro', 'Belo Horizonte', 'MG', '30110-000', -19.9191234567, -43.9386),
    (2002, 'Mercado Boa Vista Ltda', 'MERCADO BOA VISTA', '98.765.432/0001-10', 'Rua Qualquer', '1',
     'Centro', 'Niterói', 'RJ', '24000-000', -22.9, -43.1),
    (2003, 'Rede Boa Vista S.A.', 'REDE BOA VISTA', '55.666.777/0001-88', 'Rua Sede', '2',
     'Centro', 'São Paulo', 'SP', '01000-000', -23.5, -46.6),
    (2099, 'Laticínios Serra Ltda', 'SERRA', '33.444.555/0001-66', NULL, NULL, NULL, 'Contagem', 'MG', NULL,
     -19.91, -44.05);
INSERT INTO norax_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep, latitude, longitude)
VALUES (5, 2002, 'Avenida Presidente Juscelino Kubitschek de Oliveira', '12345', 'Jardim Botânico',
        'Rio de Janeiro', 'RJ', '22460-030', -22.9668, -43.2245);
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj) VALUES (950, '123.456.789-09'), (951, '987.654.321-00');
INSERT INTO norax_rh.funcionario (codigo_funcionario, nome, id_entidade)
VALUES (900, 'José Antônio Lima', 950), (901, 'Márcio Souza', 951);
INSERT INTO norax_ven.transportadora (sequencial_transportadora, razao_social, cgc)
VALUES (60, 'Transportes Serra Ltda', '11.222.333/0001-44');
INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, tipo_rodado)
VALUES (5, 'RTB 2C34', 'MG', '03');
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista,
                                codigo_entregador, sequencial_transportadora, polyline_roteirizador)
VALUES (800, 3, 5, 900, 901, 60, 'fr}tBxk`fG??');
INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_cliente_remessa, sequencial_local_entrega,
     sequencial_romaneio, ordem_carregamento)
VALUES (30001, 3, 2001, NULL, NULL, 800, 1), (30002, 3, 2003, 2002, 5, 800, 2);
INSERT INTO norax_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, numero_documento, uf,
                                  uf_dest, valor_total)
VALUES (7001, 3, 30001, 5001, 'MG', 'MG', 1500.25), (7002, 3, 30002, 5002, 'MG', 'RJ', 499.70);
INSERT INTO norax_fis.cte (id_cte, codigo_empresa, numero_documento, situacao, valor_prestacao_servico_total)
VALUES (91, 3, 8001, 'A', 350.50), (92, 3, 8002, 'C', 90);
INSERT INTO norax_fis.cte_viagem (id_cte_viagem, id_cte, sequencial_romaneio) VALUES (93, 91, 800), (94, 92, 800);
INSERT INTO norax_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, sequencial_pedido, sequencial_nota_saida)
VALUES (95, 93, 30002, 7002), (96, 94, 30001, 7001);
)SQL"));
        insere(db, QStringLiteral("norax_mat.integracao_api"),
               {{QStringLiteral("id_integracao_api"), 30},
                {QStringLiteral("nome"), QStringLiteral("Trafegus Serra")},
                {QStringLiteral("dominio"), QStringLiteral("415")},
                {QStringLiteral("usuario"), QStringLiteral("trf.user")},
                {QStringLiteral("senha"), QStringLiteral("trf-s3nh4")},
                {QStringLiteral("url"), trafegus.url()}});
        monitoramento = std::make_unique<MonitoramentoViagens>(db, log, servicoMonitoramento);
        monitoramento->vCodigoEmpresa = 3;
        monitoramento->vSequencialRomaneio = 800;
        monitoramento->FormShow();
    }
    void TearDown() override {
        relogio::substitui({});
        if (tzAnterior)
            setenv("TZ", tzAnterior->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        DatabaseTest::TearDown();
    }

    struct Chamada {
        std::string chamada, corpo, autorizacao, aplicacao, alvo;
    };
    std::vector<Chamada> chamadas() {
        std::lock_guard trava(mutex);
        return recebidas;
    }
    std::vector<std::string> caminhos() {
        std::vector<std::string> c;
        for (const auto& r : chamadas())
            c.push_back(r.chamada);
        return c;
    }
    std::string corpo(const std::string& chamada) {
        for (const auto& r : chamadas())
            if (r.chamada == chamada)
                return r.corpo;
        ADD_FAILURE() << "sem " << chamada;
        return {};
    }
    QString estado() {
        return db
            .query(QStringLiteral(R"(
SELECT concat_ws('|', r.status_monitoramento, COALESCE(r.id_viagem_trafegus::text, '-'),
       (SELECT COALESCE(id_integracao_trafegus::text, '-') FROM norax_fro.equipamento WHERE codigo_equipamento = 5),
       (SELECT string_agg(COALESCE(id_motorista_trafegus::text, '-'), ',' ORDER BY codigo_funcionario)
          FROM norax_rh.funcionario))
  FROM norax_ven.romaneio r WHERE r.sequencial_romaneio = 800)"))
            .value(0, 0)
            .toString();
    }
    db::Result logIntegracao() {
        return db.query(QStringLiteral(R"(
SELECT l.identificador, l.chave, l.situacao, l.mensagem_retorno, r.nome_recurso
  FROM norax_mat.integracao_log l
  JOIN norax_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso
 ORDER BY l.id_integracao_log)"));
    }
    void status(int s) {
        db.execute(QStringLiteral(
                       "UPDATE norax_ven.romaneio SET status_monitoramento = %1, id_viagem_trafegus = 445566")
                       .arg(s));
    }

    long contagem(const std::string& chamada) {
        const std::vector<std::string> c = caminhos();
        return std::count(c.begin(), c.end(), chamada);
    }

    std::optional<std::string> tzAnterior;
    std::mutex mutex;
    bool viagemGravada = false;
    bool demoraViagem = false;
    std::vector<Chamada> recebidas;
    std::map<std::string, std::pair<int, std::string>> respostas;
    std::optional<std::pair<std::string, FalhaServico>> falha; // played on that call's answer
    FakeHttpServer trafegus;
    LogGravado log;
    ScriptedInteraction interacao;
    std::unique_ptr<MonitoramentoViagens> monitoramento;
};

TEST_F(ViagemTrafegusTest, EnviaRegistersWhatTrafegusLacksThenInsertsTheTripAndMakesItEffective) {
    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos(), (std::vector<std::string>{
                              "GET /veiculo/RTB2C34",
                              "POST /veiculo",
                              "GET /motorista/123.456.789-09",
                              "GET /ajudante/987.654.321-00",
                              "POST /ajudante",
                              "GET /transportador/11222333000144",
                              "POST /viagem",
                              "PUT /viagem/445566/status",
                          }));
    for (const Chamada& c : chamadas()) {
        EXPECT_EQ(c.autorizacao, autorizacao) << c.chamada;
        EXPECT_EQ(c.aplicacao, "415") << c.chamada;
    }
    // The carrier's CNPJ goes into the path as its digits; other values as they are.
    EXPECT_EQ(chamadas()[5].alvo, "/transportador/11222333000144");
    EXPECT_EQ(chamadas()[2].alvo, "/motorista/123.456.789-09");
    EXPECT_EQ(corpo("POST /veiculo"), R"({"veiculo":[{"placa":"RTB2C34","tipo_veiculo":"2"}]})");
    EXPECT_EQ(corpo("POST /ajudante"),
              R"({"ajudante":[{"cpf_ajudante":"987.654.321-00","nome":"Márcio Souza"}]})");
    EXPECT_EQ(corpo("PUT /viagem/445566/status"), R"( {"status_viagem": {"id_novo_status": 1}})");
    // Effective trip 445566; vehicle 7701; driver 8801 found, assistant 8802 registered.
    EXPECT_EQ(estado(), QStringLiteral("2|445566|7701|8801,8802"));

    const std::string texto = corpo("POST /viagem");
    EXPECT_NE(texto.find("\n  "), std::string::npos) << "indented";
    const Json esperado = Json::parse(R"({"viagem":[{
        "viag_codigo_externo":"800","viag_ttra_codigo":"2","viag_pgpg_codigo":"777",
        "documento_transportador":"11.222.333/0001-44","viag_valor_carga":"1999.95",
        "veiculos":[{"placa":"RTB 2C34"}],
        "motoristas":[{"cpf_moto":"123.456.789-09"}],
        "viag_previsao_inicio":"2026-12-15T08:10:00.000-03:00","viag_previsao_fim":"2026-12-16T08:00:00.000-03:00",
        "coordenadas":"fr}tBxk`fG??",
        "origem":{"vloc_descricao":"Laticínios Serra","logradouro":"Rodovia BR-040, km 12","complemento":"",
                  "cep":"32000-000","numero":"S/N","bairro":"Distrito Industrial","cida_descricao_ibge":"Contagem",
                  "sigla_estado":"MG","pais":"","refe_latitude":"-19.91","refe_longitude":"-44.05"},
        "locais":[
          {"vloc_descricao":"PANIFICACAO SAO JOAO","logradouro":"Rua das Flores,100","complemento":"",
           "cep":"30110000","numero":"100","bairro":"Centro","cida_descricao_ibge":"3106200","sigla_estado":"MG",
           "pais":"","refe_latitude":"-19.919123","refe_longitude":"-43.9386"},
          {"vloc_descricao":"MERCADO BOA VISTA","logradouro":"Avenida Presidente Juscelino Kubitschek de O,12345",
           "complemento":"","cep":"22460030","numero":"12345","bairro":"Jardim Botânico",
           "cida_descricao_ibge":"3304557","sigla_estado":"RJ","pais":"","refe_latitude":"-22.9668",
           "refe_longitude":"-43.2245",
           "conhecimentos":[{"vlco_numero":"8001","vlco_valor":"350,5",
                             "notas_fiscais":[{"vnfi_numero":"5002","vnfi_pedido":"30002","vnfi_valor":"499,7"}]}]}],
        "destino":{"vloc_descricao":"PANIFICACAO SAO JOAO","logradouro":"Rua das Flores,100","complemento":"",
           "cep":"30110000","numero":"100","bairro":"Centro","cida_descricao_ibge":"3106200","sigla_estado":"MG",
           "pais":"","refe_latitude":"-19.919123","refe_longitude":"-43.9386",
           "conhecimentos":[{"vlco_numero":"8001","vlco_valor":"350,5",
                             "notas_fiscais":[{"vnfi_numero":"5002","vnfi_pedido":"30002","vnfi_valor":"499,7"}]}]}
    }]})");
    EXPECT_EQ(Json::parse(texto), esperado) << texto;

    EXPECT_EQ(log.textos(CorLog::Verde),
              (QStringList{QStringLiteral("Veículo enviado com sucesso!"),
                           QStringLiteral("Motorista encontrado, iniciando atualização do motorista"),
                           QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"),
                           QStringLiteral("Ajudante enviado com sucesso!"),
                           QStringLiteral("Transportador encontrado"),
                           QStringLiteral("Viagem enviado com sucesso!"),
                           QStringLiteral("Viagem Efetivada com sucesso!")}));
    const db::Result linhas = logIntegracao();
    QStringList identificadores;
    for (int i = 0; i < linhas.rowCount(); ++i)
        identificadores << linhas.value(i, "identificador").toString() + u'|' +
                               linhas.value(i, "mensagem_retorno").toString();
    EXPECT_EQ(identificadores, (QStringList{
                                   QStringLiteral("EnviarVeiculo Placa: RTB2C34 INCLUSÃO|Sucesso"),
                                   QStringLiteral("BuscarMotorista Romaneio: 800 CONSULTA|Sucesso"),
                                   QStringLiteral("BuscarAjudante Romaneio:800 CONSULTA|Sucesso"),
                                   QStringLiteral("EnviarAjudante Romaneio: 800 INCLUSÃO|"),
                                   QStringLiteral("BuscarTransportador Romaneio: 800 CONSULTA|Sucesso"),
                                   QStringLiteral("InserirViagem Romaneio: 800 INCLUSÃO|Sucesso"),
                                   QStringLiteral("Efetivando viagem ALTERAÇÃO|Sucesso"),
                               }));
}

TEST_F(ViagemTrafegusTest, ALoadWithoutAssistantOrAuthorisedDocumentSkipsThemAndFindsTheDriverAgain) {
    db.execute(QStringLiteral("UPDATE norax_ven.romaneio SET codigo_entregador = NULL"));
    db.execute(QStringLiteral("UPDATE norax_fis.cte SET situacao = 'C'"));
    db.execute(QStringLiteral(
        "UPDATE norax_rh.funcionario SET id_motorista_trafegus = 1 WHERE codigo_funcionario = 900"));

    monitoramento->btn_EnviaClick();

    const std::vector<std::string> c = caminhos();
    EXPECT_EQ(
        std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.find("ajudante") != s.npos; }),
        0);
    const Json viagem = Json::parse(corpo("POST /viagem"))["viagem"][0];
    EXPECT_FALSE(viagem["destino"].contains("conhecimentos"));
    EXPECT_FALSE(viagem["locais"][0].contains("conhecimentos"));
    EXPECT_FALSE(viagem["locais"][1].contains("conhecimentos"));
    // The search rewrites the driver's id with the one Trafegus knows.
    EXPECT_EQ(estado(), QStringLiteral("2|445566|7701|8801,-"));
}

TEST_F(ViagemTrafegusTest, AnInsertionWithoutTripCodeLeavesTheLoadUnsentAndDoesNotMakeAnythingEffective) {
    respostas["POST /viagem"] = {200, R"({"mensagem":["Placa sem rastreador"]})"};

    monitoramento->btn_EnviaClick();

    EXPECT_EQ(caminhos().back(), "POST /viagem");
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("0|-"));
    EXPECT_EQ(log.textos(CorLog::Vermelho), QStringList{QStringLiteral(R"(["Placa sem rastreador"])")});
    const db::Result linhas = logIntegracao();
    const int ultima = linhas.rowCount() - 1;
    EXPECT_EQ(linhas.value(ultima, "identificador").toString(),
              QStringLiteral("InserirViagem Romaneio: 800 INCLUSÃO"));
    EXPECT_EQ(linhas.value(ultima, "situacao").toString(), QStringLiteral("Integração Pendente (Falha)"));
    EXPECT_EQ(linhas.value(ultima, "mensagem_retorno").toString(), QStringLiteral("Falha"));
}

TEST_F(ViagemTrafegusTest, AFailedSearchOrRefusedRegistrationEndsTheSendBeforeTheTrip) {
    struct Caso {
        const char* nome;
        std::string chamada;
        std::pair<int, std::string> resposta;
        QString ultimaLinha;
        std::string ultimaChamada;
    };
    const std::vector<Caso> casos = {
        {"busca proibida",
         "GET /veiculo/RTB2C34",
         {403, "{}"},
         QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"),
         "GET /veiculo/RTB2C34"},
        {"cadastro recusado",
         "POST /veiculo",
         {422, R"({"error":["placa inválida"]})"},
         QStringLiteral(R"(Falha! ["placa inválida"])"),
         "POST /veiculo"},
        // The vehicle's column holds a number: a code that is none is no code, nothing is stored.
        {"cadastro com código que não é número",
         "POST /veiculo",
         {200, R"({"codigo_veiculo":"77O1","error":[]})"},
         QStringLiteral("Falha! []"),
         "POST /veiculo"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto original = respostas[caso.chamada];
        respostas[caso.chamada] = caso.resposta;
        {
            std::lock_guard trava(mutex);
            recebidas.clear();
        }
        log.linhas.clear();

        monitoramento->btn_EnviaClick();

        respostas[caso.chamada] = original;
        EXPECT_EQ(caminhos().back(), caso.ultimaChamada);
        EXPECT_EQ(log.textos(CorLog::Vermelho).last(), caso.ultimaLinha);
        EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("0|-"));
        EXPECT_EQ(estado().section(u'|', 2, 2), QStringLiteral("-")); // the vehicle's code
    }
}

TEST_F(ViagemTrafegusTest, ResolveMakesAScheduledTripEffectiveAndCancelaCancelsIt) {
    respostas["PUT /viagem/445566/status"] = {200, R"({"erro":"aguarde"})"};
    monitoramento->btn_EnviaClick();
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("1|445566"));
    EXPECT_EQ(log.textos(CorLog::Vermelho), QStringList{QStringLiteral(R"({"erro":"aguarde"})")});

    respostas["PUT /viagem/445566/status"] = {201, "{}"};
    monitoramento->btnCorrigeClick();
    EXPECT_EQ(estado().section(u'|', 0, 0), QStringLiteral("2"));

    const size_t antes = chamadas().size();
    monitoramento->btnCorrigeClick();
    EXPECT_EQ(chamadas().size(), antes) << "an effective trip has nothing to retry";
    EXPECT_EQ(log.linhas.back().first, QStringLiteral("Viagem já efetivada no Trafegus, nada pendente."));

    monitoramento->btnCancelaClick();
    EXPECT_EQ(chamadas().back().corpo, R"( {"status_viagem": {"id_novo_status": 2}})");
    EXPECT_EQ(estado().section(u'|', 0, 0), QStringLiteral("3"));
    EXPECT_EQ(log.textos(CorLog::Verde).last(), QStringLiteral("Viagem Cancelada com sucesso!"));
}

TEST_F(ViagemTrafegusTest, ASearchThatFindsTwoVehiclesTakesTheFirstAndRegistersNothing) {
    respostas["GET /veiculo/RTB2C34"] = {200, R"({"veiculo":[{"codigo":"7001"},{"codigo":"7002"}]})"};

    monitoramento->btn_EnviaClick();

    const std::vector<std::string> c = caminhos();
    EXPECT_EQ(std::count(c.begin(), c.end(), "POST /veiculo"), 0);
    EXPECT_EQ(estado(), QStringLiteral("2|445566|7001|8801,8802"));
}

TEST_F(ViagemTrafegusTest, AnUnreachableTrafegusLeavesAScheduledTripToResolveLater) {
    status(1);
    trafegus.stop();

    monitoramento->btnCorrigeClick();

    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("1|445566"));
    EXPECT_EQ(log.textos(CorLog::Vermelho),
              QStringList{QStringLiteral("Atenção! Falha na efetivação da viagem - ")});
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 1);
    EXPECT_EQ(linhas.value(0, "identificador").toString(),
              QStringLiteral("Efetivando viagem Pendente INCLUSÃO"));
    EXPECT_EQ(linhas.value(0, "nome_recurso").toString(), QStringLiteral("AtualizarViagem"));
    EXPECT_EQ(linhas.value(0, "situacao").toString(), QStringLiteral("Integração Pendente (Falha)"));
}

TEST_F(ViagemTrafegusTest, ASearchAnsweredWithAnErrorARedirectOrNoJsonFailsAndRegistersNothing) {
    struct Caso {
        const char* nome;
        std::string chamada;
        std::pair<int, std::string> resposta;
        QString linha;
        QString situacao;
        std::string cadastro; // the registration that must not follow
    };
    const std::vector<Caso> casos = {
        // The body's code must not be taken for the driver's.
        {"erro do servidor com código no corpo",
         "GET /motorista/123.456.789-09",
         {503, R"({"erro":{"codigo":"42"}})"},
         QStringLiteral("Falha de Comunicação, o serviço respondeu com o status 503"),
         QStringLiteral("Integração Pendente (Servidor)"),
         "POST /motorista"},
        {"desvio para outro endereço",
         "GET /veiculo/RTB2C34",
         {302, R"({"codigo":"9"})"},
         QStringLiteral("Falha de Comunicação, o serviço respondeu com o status 302"),
         QStringLiteral("Integração Pendente (Cliente)"),
         "POST /veiculo"},
        {"página que não é JSON",
         "GET /transportador/11222333000144",
         {200, "<html><body>Em manutenção</body></html>"},
         QStringLiteral("Falha de Comunicação, a resposta do serviço não é JSON"),
         QStringLiteral("Integração Pendente (Falha)"),
         "POST /transportador"},
        // A code the driver's column could not hold is no code, and no "not found" either.
        {"código que não é número",
         "GET /motorista/123.456.789-09",
         {200, R"({"motorista":[{"codigo":"88O1","nome":"JOSE"}]})"},
         QStringLiteral("Falha de Comunicação, o código na resposta do serviço não é um número"),
         QStringLiteral("Integração Pendente (Falha)"),
         "POST /motorista"},
        // Nested past any answer: no code can be looked for in it, which is no "not found".
        {"JSON aninhado além de qualquer resposta",
         "GET /transportador/11222333000144",
         {200, R"({"transportador":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
         QStringLiteral("Falha de Comunicação, a resposta do serviço não é JSON"),
         QStringLiteral("Integração Pendente (Falha)"),
         "POST /transportador"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto original = respostas[caso.chamada];
        respostas[caso.chamada] = caso.resposta;
        {
            std::lock_guard trava(mutex);
            recebidas.clear();
        }
        log.linhas.clear();
        db.execute(QStringLiteral("DELETE FROM norax_mat.integracao_log"));
        db.execute(QStringLiteral("UPDATE norax_rh.funcionario SET id_motorista_trafegus = NULL"));

        monitoramento->btn_EnviaClick();

        respostas[caso.chamada] = original;
        EXPECT_EQ(caminhos().back(), caso.chamada);
        EXPECT_EQ(contagem(caso.cadastro), 0);
        EXPECT_EQ(contagem("POST /viagem"), 0);
        EXPECT_EQ(log.textos(CorLog::Vermelho).last(), caso.linha);
        EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("0|-"));
        EXPECT_FALSE(estado().section(u'|', 3).contains(QStringLiteral("42"))) << estado().toStdString();
        const db::Result linhas = logIntegracao();
        ASSERT_GT(linhas.rowCount(), 0);
        const int ultima = linhas.rowCount() - 1;
        EXPECT_EQ(linhas.value(ultima, "mensagem_retorno").toString(), QStringLiteral("Falha"));
        EXPECT_EQ(linhas.value(ultima, "situacao").toString(), caso.situacao);
    }
}

// The driver's search failing in every way: no trip, the load as it was, the red line and the
// failure's row.
TEST_F(ViagemTrafegusTest, EveryFailureOfASearchEndsTheSendBeforeAnyRegistrationOrTrip) {
    const std::string busca = "GET /motorista/123.456.789-09";
    for (const FalhaServico f : falhasServico()) {
        SCOPED_TRACE(nomeFalha(f));
        {
            std::lock_guard trava(mutex);
            recebidas.clear();
        }
        log.linhas.clear();
        db.execute(QStringLiteral("DELETE FROM norax_mat.integracao_log"));
        db.execute(QStringLiteral("UPDATE norax_rh.funcionario SET id_motorista_trafegus = NULL"));
        monitoramento->tempoLimiteSegundos = f == FalhaServico::CorpoSemFim ? 20 : 1;
        const QString endereco =
            escalar(db,
                    QStringLiteral("SELECT url FROM norax_mat.integracao_api WHERE id_integracao_api = 30"))
                .toString();
        if (f == FalhaServico::ConexaoRecusada)
            db.execute(
                QStringLiteral("UPDATE norax_mat.integracao_api SET url = :u WHERE id_integracao_api = 30"),
                {{QStringLiteral("u"), QStringLiteral("http://127.0.0.1:%1").arg(portaFechada())}});
        else
            falha = {{busca, f}};

        monitoramento->btn_EnviaClick();

        falha.reset();
        db.execute(
            QStringLiteral("UPDATE norax_mat.integracao_api SET url = :u WHERE id_integracao_api = 30"),
            {{QStringLiteral("u"), endereco}});
        // An answer whose code cannot be read finds no driver, and the registration follows.
        const bool naoAchou = f == FalhaServico::TiposErrados;
        EXPECT_EQ(contagem("POST /motorista"), naoAchou ? 1 : 0);
        EXPECT_EQ(contagem("POST /viagem"), 0);
        EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("0|-"));
        EXPECT_EQ(estado().section(u'|', 3), QStringLiteral("-,-")) << estado().toStdString();
        ASSERT_FALSE(log.textos(CorLog::Vermelho).isEmpty());
        const db::Result linhas = logIntegracao();
        ASSERT_GT(linhas.rowCount(), 0);
        const int ultima = linhas.rowCount() - 1;
        EXPECT_EQ(linhas.value(ultima, "mensagem_retorno").toString(), QStringLiteral("Falha"));
        // A refused connection refuses the first call, the vehicle's search.
        EXPECT_EQ(linhas.value(ultima, "nome_recurso").toString(),
                  f == FalhaServico::ConexaoRecusada ? QStringLiteral("BuscarVeiculo")
                  : naoAchou                         ? QStringLiteral("EnviarMotorista")
                                                     : QStringLiteral("BuscarMotorista"));
    }
}

TEST_F(ViagemTrafegusTest, ALoadWithoutInvoicesOrApplicationCodeIsRefusedBeforeAnyCall) {
    struct Caso {
        const char* nome;
        QString preparo, desfaz;
        QString linha;
    };
    const QString semNotas =
        QStringLiteral("Atenção! Romaneio 800 sem notas fiscais (ou cancelado): viagem não enviada.");
    const std::vector<Caso> casos = {
        {"sem código da aplicação", QStringLiteral("UPDATE norax_mat.integracao_api SET dominio = '  '"),
         QStringLiteral("UPDATE norax_mat.integracao_api SET dominio = '415'"),
         QStringLiteral("Atenção, código da aplicação Trafegus (X-App-Trafegus) não parametrizado: informe-o "
                        "no campo Domínio da API 30 no Console de Integração.")},
        {"cancelado", QStringLiteral("UPDATE norax_ven.romaneio SET situacao = 'C'"),
         QStringLiteral("UPDATE norax_ven.romaneio SET situacao = 'A'"), semNotas},
        {"sem notas fiscais", QStringLiteral("DELETE FROM norax_mat.nota_saida"), QString(), semNotas},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db.execute(caso.preparo);
        log.linhas.clear();

        monitoramento->btn_EnviaClick();

        EXPECT_TRUE(chamadas().empty());
        EXPECT_EQ(log.textos(CorLog::Vermelho), QStringList{caso.linha});
        if (!caso.desfaz.isEmpty())
            db.execute(caso.desfaz);
    }
    // Resolving or cancelling a scheduled trip needs the code as well (each in a window of its own).
    status(1);
    db.execute(QStringLiteral("UPDATE norax_mat.integracao_api SET dominio = NULL"));
    for (const auto acao : {&MonitoramentoViagens::btnCorrigeClick, &MonitoramentoViagens::btnCancelaClick}) {
        monitoramento = std::make_unique<MonitoramentoViagens>(db, log, servicoMonitoramento);
        monitoramento->vCodigoEmpresa = 3;
        monitoramento->vSequencialRomaneio = 800;
        monitoramento->FormShow();
        log.linhas.clear();
        ((*monitoramento).*acao)();
        EXPECT_TRUE(chamadas().empty());
        ASSERT_EQ(log.textos(CorLog::Vermelho).size(), 1);
        EXPECT_TRUE(log.textos(CorLog::Vermelho)[0].contains(QStringLiteral("X-App-Trafegus")));
    }
    EXPECT_EQ(estado().section(u'|', 0, 0), QStringLiteral("1"));
}

TEST_F(ViagemTrafegusTest, ATimedOutInsertionIsLookedUpByItsExternalCodeBeforeAnyNewInsertion) {
    db.execute(QStringLiteral("INSERT INTO norax_mat.integracao_recurso (id_integracao_recurso, "
                              "id_integracao_api, nome_recurso, stored_procedure) "
                              "VALUES (13, 30, 'BuscarViagem', '/viagem/externo/')"));
    monitoramento->tempoLimiteSegundos = 1;
    demoraViagem = true;

    monitoramento->btn_EnviaClick();

    // Trafegus stored the trip but its answer came too late: the load says the outcome is unknown.
    EXPECT_EQ(contagem("POST /viagem"), 1);
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("4|-"));
    EXPECT_TRUE(
        log.textos(CorLog::Vermelho)
            .contains(QStringLiteral("Atenção! Não se sabe se o Trafegus incluiu a viagem do romaneio 800. "
                                     "Utilize o botão Envia: a viagem será procurada antes de nova "
                                     "inclusão.")));
    const db::Result falha =
        db.query(QStringLiteral("SELECT identificador, situacao, json_retorno FROM norax_mat.integracao_log "
                                "WHERE identificador LIKE 'InserirViagem%'"));
    ASSERT_EQ(falha.rowCount(), 1);
    EXPECT_EQ(falha.value(0, "situacao").toString(), QStringLiteral("Integração Pendente (Falha)"));
    // Why no answer came: the time-out, not a refused connection.
    EXPECT_TRUE(
        falha.value(0, "json_retorno").toString().contains(QStringLiteral("não respondeu em 1 segundos")))
        << falha.value(0, "json_retorno").toString().toStdString();

    // Nothing to resolve or cancel while it is unknown.
    const size_t antes = chamadas().size();
    monitoramento->btnCorrigeClick();
    monitoramento->btnCancelaClick();
    EXPECT_EQ(chamadas().size(), antes);
    EXPECT_EQ(estado().section(u'|', 0, 0), QStringLiteral("4"));

    demoraViagem = false;
    log.linhas.clear();
    monitoramento->btn_EnviaClick();

    EXPECT_EQ(contagem("POST /viagem"), 1) << "the trip exists: it is not inserted again";
    EXPECT_EQ(contagem("GET /viagem/externo/800"), 1);
    EXPECT_EQ(caminhos().back(), "PUT /viagem/445566/status");
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("2|445566"));
    EXPECT_TRUE(log.textos(CorLog::Verde)
                    .contains(QStringLiteral("Viagem encontrada no Trafegus, inclusão anterior concluída")));
}

TEST_F(ViagemTrafegusTest, WithoutATripSearchTheOperatorDecidesWhetherAnUnansweredInsertionIsRepeated) {
    respostas["POST /viagem"] = {502, "<html>Bad Gateway</html>"};
    monitoramento->btn_EnviaClick();
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("4|-"));

    respostas["POST /viagem"] = {200, R"({"cod_viagem":445566,"mensagem":["Viagem incluída"]})"};
    interacao.answers = {false};
    monitoramento->btn_EnviaClick();
    EXPECT_EQ(contagem("POST /viagem"), 1);
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("4|-"));
    EXPECT_EQ(
        interacao.texts(ScriptedInteraction::Kind::Confirmation),
        QStringList{QStringLiteral(
            "A inclusão anterior da viagem do romaneio 800 ficou sem resposta do Trafegus e a viagem pode "
            "já existir lá. Confira no Trafegus: a viagem não existe e deve ser incluída novamente?")});

    interacao.answers = {true};
    monitoramento->btn_EnviaClick();
    EXPECT_EQ(contagem("POST /viagem"), 2);
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("2|445566"));

    // A refusal says nothing was created: the load is simply not sent.
    db.execute(
        QStringLiteral("UPDATE norax_ven.romaneio SET status_monitoramento = 0, id_viagem_trafegus = NULL"));
    respostas["POST /viagem"] = {422, R"({"mensagem":["Placa sem rastreador"]})"};
    monitoramento->btn_EnviaClick();
    EXPECT_EQ(estado().section(u'|', 0, 1), QStringLiteral("0|-"));
}

TEST_F(ViagemTrafegusTest, TheLogKeepsWhyNoAnswerCameWithoutCredentialsOrQueryString) {
    status(1);
    db.execute(
        QStringLiteral("UPDATE norax_mat.integracao_recurso SET stored_procedure = "
                       "'/viagem/:id_viagem/status?chave=abc123' WHERE nome_recurso = 'AtualizarViagem'"));
    db.execute(QStringLiteral("UPDATE norax_mat.integracao_api SET url = replace(url, 'http://', "
                              "'http://fulano:segredo@')"));
    trafegus.stop();

    monitoramento->btnCorrigeClick();

    const QString retorno =
        db.query(QStringLiteral("SELECT json_retorno FROM norax_mat.integracao_log")).value(0, 0).toString();
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("Falha na comunicação com http://127.0.0.1:")))
        << retorno.toStdString();
    EXPECT_TRUE(retorno.contains(QStringLiteral("/viagem/445566/status: "))) << retorno.toStdString();
    EXPECT_FALSE(retorno.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(retorno.contains(QStringLiteral("abc123")));
}

} // namespace
