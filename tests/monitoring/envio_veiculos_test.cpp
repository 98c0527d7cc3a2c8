// The vehicle load of the console's Ravex 2.0 layout against a fake Ravex on 127.0.0.1.
#include "ravex_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string ordem(const std::string& corpo) {
    return Json::parse(corpo).dump();
}

TEST_F(RavexTest, VehicleGoesWithItsTypeAndTheCarrierRavexKnows) {
    ravex.conheceTransportadora("58.111.222/0001-30", 880);
    enviaVeiculos({3});

    const auto chamadas = ravex.chamadas();
    ASSERT_EQ(chamadas.size(), 3u) << log.textos().join(u'\n').toStdString();
    EXPECT_EQ(chamadas[0].method, "POST");
    EXPECT_EQ(chamadas[0].target, "/tipo-veiculo");
    // The heaviest tare of the type's vehicles; capacities as the workstation writes them.
    EXPECT_EQ(chamadas[0].body,
              ordem(R"({"nome":"Transportadora Rápido Paulista Ltda","peso":"40","cubagem":"8000",)"
                    R"("tara":"6900","descricao":"","ehCavalo":false})"));
    EXPECT_EQ(chamadas[1].method, "GET");
    // The document cannot change the path: its slash travels encoded.
    EXPECT_EQ(chamadas[1].target, "/transportadora/58.111.222%2F0001-30");
    EXPECT_EQ(chamadas[2].target, "/veiculo");
    EXPECT_EQ(
        chamadas[2].body,
        ordem(
            R"({"transportadoraId":"880","tipoVeiculoId":"601","frota":"FR-003","placa":"BRA2E19","peso":"40",)"
            R"("cubagem":"8000","tara":"5200.5","eixos":"3","spot":false,"estrangeiro":false})"));

    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select id_integracao_ravex from norax_fro.tipo_frota where codigo_tipo = 1"))
                  .toInt(),
              601);
    EXPECT_EQ(
        escalar(db,
                QStringLiteral(
                    "select id_integracao_ravex from norax_fro.proprietario where codigo_proprietario = 2"))
            .toInt(),
        880);
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "select id_integracao_ravex from norax_fro.equipamento where codigo_equipamento = 3"))
            .toInt(),
        701);
    EXPECT_EQ(log.textos(), (QStringList{QStringLiteral("Enviando Tipo Veículo..."),
                                         QStringLiteral("Tipo Veículo enviado com sucesso..."),
                                         QStringLiteral("Localizando Transportadora..."),
                                         QStringLiteral("Atualização Transportadora enviado com sucesso..."),
                                         QStringLiteral("Enviando Veículo"),
                                         QStringLiteral("Veículo enviado com sucesso...")}));
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 4);
    EXPECT_EQ(linhas.value(1, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio de Tipo Veículo Concluído INCLUSÃO"));
    EXPECT_EQ(linhas.value(1, QStringLiteral("chave")).toString(), QStringLiteral("1"));
    EXPECT_EQ(linhas.value(2, QStringLiteral("identificador")).toString(), QStringLiteral("880 INCLUSÃO"));
    EXPECT_EQ(linhas.value(2, QStringLiteral("chave")).toString(), QStringLiteral("2"));
    EXPECT_EQ(linhas.value(3, QStringLiteral("identificador")).toString(), QStringLiteral("701 INCLUSÃO"));
    EXPECT_EQ(linhas.value(3, QStringLiteral("chave")).toString(), QStringLiteral("3"));
}

TEST_F(RavexTest, VehicleOfACarrierRavexDoesNotKnowGoesWithoutCarrier) {
    enviaVeiculos({6});

    EXPECT_TRUE(log.textos(CorLog::Destaque).contains(QStringLiteral("Transportadora não localizada")));
    EXPECT_TRUE(
        escalar(db,
                QStringLiteral(
                    "select id_integracao_ravex from norax_fro.proprietario where codigo_proprietario = 2"))
            .isNull());
    const auto chamadas = ravex.chamadas();
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[0].body,
              ordem(R"({"nome":"Transportadora Rápido Paulista Ltda","peso":"3,2","cubagem":"650",)"
                    R"("tara":"1150","descricao":"","ehCavalo":false})"));
    EXPECT_EQ(
        chamadas[2].body,
        ordem(
            R"({"transportadoraId":"","tipoVeiculoId":"601","frota":"FR-006","placa":"KLM 3456","peso":"3.2",)"
            R"("cubagem":"650","tara":"1150","eixos":"2","spot":false,"estrangeiro":false})"));
    EXPECT_FALSE(monitoramento->houveFalha());
}

TEST_F(RavexTest, VehiclesAlreadyAtRavexAreNotSentAgain) {
    enviaVeiculos({1});
    ASSERT_EQ(ravex.chamadas().size(), 2u); // type and vehicle; its owner has no document
    log.linhas.clear();
    monitoramento = novoMonitoramento();
    enviaVeiculos({1});

    EXPECT_EQ(ravex.chamadas().size(), 2u);
    EXPECT_EQ(ravex.tokensEmitidos(), 1);
    EXPECT_EQ(log.textos(), QStringList{QStringLiteral("Veículo RTA-1234 já está integrado com Ravex")});
}

TEST_F(RavexTest, FailedVehicleEndsOnlyItsOwnSend) {
    ravex.roteiro("/veiculo", {400, R"({"success":false,"errors":["Placa inválida"]})"});
    enviaVeiculos({1, 3});

    // The member's line, then the handler's reading of the status.
    const QStringList vermelhas = log.textos(CorLog::Vermelho);
    ASSERT_EQ(vermelhas.size(), 4);
    EXPECT_EQ(vermelhas[0], QStringLiteral("Atenção! Falha no Envio do Veículo - "
                                           R"({"success":false,"errors":["Placa inválida"]})"
                                           ", verifique no console de integração"));
    EXPECT_EQ(vermelhas[1], QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    // Both vehicles were tried; the type stays stored for both.
    int veiculos = 0;
    for (const auto& r : ravex.chamadas())
        veiculos += r.path == "/veiculo";
    EXPECT_EQ(veiculos, 2);
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(id_integracao_ravex) from norax_fro.equipamento")).toInt(),
        0);
    const db::Result linhas = logIntegracao();
    const int ultima = linhas.rowCount() - 1;
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("nome_recurso")).toString(),
              QStringLiteral("enviarVeiculo"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("identificador")).toString(),
              QStringLiteral("Envio de Veículo Pendente INCLUSÃO"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("chave")).toString(), QStringLiteral("3"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("json_retorno")).toString(),
              QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    EXPECT_EQ(linhas.value(ultima, QStringLiteral("situacao")).toString(),
              QStringLiteral("Integração Pendente (Cliente)"));
}

// A login that fails on the first vehicle is tried again, and reported, for every other one: no vehicle
// is skipped in silence, and no failed login dates the token.
TEST_F(RavexTest, AFailedLoginOnTheFirstVehicleIsTriedAgainForTheNext) {
    ravex.roteiro("/token", {503, R"({"message":"Serviço indisponível"})"});
    enviaVeiculos({1, 3});

    int logins = 0;
    for (const auto& r : ravex.recebidas())
        logins += r.path == "/token";
    EXPECT_EQ(logins, 2);
    const QString erro = QStringLiteral(R"(Erro ao executar {"message":"Serviço indisponível"})");
    EXPECT_EQ(log.textos(CorLog::Vermelho), (QStringList{erro, erro}));
    EXPECT_TRUE(ravex.chamadas().empty());
    const db::Result linhas = logIntegracao();
    ASSERT_EQ(linhas.rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(linhas.value(i, QStringLiteral("identificador")).toString(),
                  QStringLiteral("Atualização Token Falha INCLUSÃO"));
}

} // namespace
