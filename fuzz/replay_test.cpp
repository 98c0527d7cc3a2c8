#include "alvos.h"
#include "import/resposta_soap_visilog.h"
#include "monitoring/campos_json.h"
#include "monitoring/ravex/respostas_ravex.h"
#include "monitoring/trafegus/respostas_trafegus.h"
#include "monitoring/valores_corpo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Every kept input (the seed corpus and the regressions of past findings) through its target, in the
// ordinary build: a reader that breaks on one of them again crashes or aborts this test.

namespace {

namespace fs = std::filesystem;

struct Caso {
    const char* nome;
    fuzz::Alvo alvo;
};

const Caso casos[] = {
    {"retorno_roadnet", fuzz::retorno_roadnet},
    {"retorno_pathfind", fuzz::retorno_pathfind},
    {"arquivo_retorno", fuzz::arquivo_retorno},
    {"campos_json", fuzz::campos_json},
    {"resposta_soap_visilog", fuzz::resposta_soap_visilog},
    {"rotas_visilog", fuzz::rotas_visilog},
    {"resposta_sefaz", fuzz::resposta_sefaz},
    {"windows1252", fuzz::windows1252},
    {"campo_fixo", fuzz::campo_fixo},
    {"ravex_respostas", fuzz::ravex_respostas},
    {"trafegus_respostas", fuzz::trafegus_respostas},
    {"pathfind_respostas", fuzz::pathfind_respostas},
};

// The target's name in the test's name, not its bytes.
void PrintTo(const Caso& caso, std::ostream* saida) {
    *saida << caso.nome;
}

std::vector<fs::path> arquivos(const fs::path& pasta) {
    std::vector<fs::path> lista;
    if (fs::is_directory(pasta))
        for (const auto& entrada : fs::directory_iterator(pasta))
            if (entrada.is_regular_file())
                lista.push_back(entrada.path());
    std::sort(lista.begin(), lista.end());
    return lista;
}

class FuzzReplay : public testing::TestWithParam<Caso> {};

TEST_P(FuzzReplay, EntradasGuardadas) {
    const fs::path raiz(ROT_FUZZ_DIR);
    const std::vector<fs::path> sementes = arquivos(raiz / "corpus" / GetParam().nome);
    ASSERT_FALSE(sementes.empty()) << "sem corpus inicial para " << GetParam().nome;
    std::vector<fs::path> todas = sementes;
    const std::vector<fs::path> regressoes = arquivos(raiz / "regressions" / GetParam().nome);
    todas.insert(todas.end(), regressoes.begin(), regressoes.end());
    for (const fs::path& caminho : todas) {
        std::ifstream arquivo(caminho, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        // Named before the call: a crash leaves only this line behind.
        std::fprintf(stderr, "%s\n", caminho.c_str());
        GetParam().alvo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Alvos, FuzzReplay, testing::ValuesIn(casos),
                         [](const testing::TestParamInfo<Caso>& info) {
                             return std::string(info.param.nome);
                         });

QString repete(const QString& parte, int vezes) {
    QString texto;
    for (int i = 0; i < vezes; ++i)
        texto += parte;
    return texto;
}

// Nesting: a real answer's depth is read, and what nests far past it is refused without a stack frame
// per level.
TEST(FuzzAninhamento, CamposJson) {
    const QString raso = repete(QStringLiteral("{\"a\":"), 20) +
                         QStringLiteral("{\"id\":7,\"token\":\"segredo1234\"}") +
                         repete(QStringLiteral("}"), 20);
    EXPECT_EQ(getCamposJsonString(raso, QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_EQ(
        getCamposJsonString(mascaraCamposSecretos(raso, {QStringLiteral("token")}), QStringLiteral("token")),
        QStringLiteral("*****"));

    const int fundo = 200000;
    const QString profundo = repete(QStringLiteral("{\"a\":"), fundo) + QStringLiteral("{\"id\":7}") +
                             repete(QStringLiteral("}"), fundo);
    EXPECT_EQ(getCamposJsonString(profundo, QStringLiteral("id")), QString());
    EXPECT_EQ(mascaraCamposSecretos(profundo, {QStringLiteral("token")}), QStringLiteral("*****"));
}

TEST(FuzzAninhamento, RespostaSoap) {
    const QString envelope =
        QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<getRotasPerResponse><getRotasPerResult>%1</getRotasPerResult></getRotasPerResponse>"
                       "</soap:Body></soap:Envelope>");
    const QString rasa = envelope.arg(repete(QStringLiteral("<b>"), 10) + QStringLiteral("[1,2]") +
                                      repete(QStringLiteral("</b>"), 10));
    const RespostaSoap lida = leRespostaSoap(rasa.toUtf8(), QStringLiteral("getRotasPerResult"));
    EXPECT_TRUE(lida.temResultado);
    EXPECT_EQ(lida.resultado, QStringLiteral("[1,2]"));

    const int fundo = 200000;
    const QString profunda = envelope.arg(repete(QStringLiteral("<b>"), fundo) + QStringLiteral("[1,2]") +
                                          repete(QStringLiteral("</b>"), fundo));
    const RespostaSoap recusada = leRespostaSoap(profunda.toUtf8(), QStringLiteral("getRotasPerResult"));
    EXPECT_FALSE(recusada.temResultado);
    EXPECT_FALSE(recusada.falha);
}

// Qt reads "nan" and "inf" as numbers: an id, a distance or a trip code given so is refused like any
// other text that is no number, and real numbers still read.
TEST(FuzzNumeros, NaoFinitosRecusados) {
    for (const char* texto : {"nan", "NaN", "inf", "-inf", " INF "}) {
        SCOPED_TRACE(texto);
        const QString valor = QString::fromLatin1(texto);
        EXPECT_FALSE(valores::idDaResposta(valor));
        EXPECT_THROW(ravex::numeroDaEstacao(valor, "id da rota"), std::runtime_error);
        EXPECT_FALSE(trafegus::viagemInserida(QStringLiteral(R"({"cod_viagem":"%1"})").arg(valor)));
    }
    EXPECT_EQ(valores::idDaResposta(QStringLiteral(" 5001 ")), 5001.0);
    // An id column holds 15 whole digits: a fraction would be rounded into another id.
    for (const char* texto : {"5001.5", "1e15", "-1e15", "4010000000000000"}) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(valores::idDaResposta(QString::fromLatin1(texto)));
    }
    EXPECT_EQ(valores::idDaResposta(QStringLiteral("999999999999999")), 999999999999999.0);
    EXPECT_EQ(ravex::numeroDaEstacao(QStringLiteral("12750,5"), "km"), 12750.5);
    EXPECT_EQ(trafegus::viagemInserida(QStringLiteral(R"({"cod_viagem":445566})")), QStringLiteral("445566"));
}

// A route list nested far past any answer is refused through the reader's failure, not read.
TEST(FuzzAninhamento, RespostaRavex) {
    std::string veiculo = R"({"placa":"RTA1234"})";
    for (int i = 0; i < 20; ++i)
        veiculo = R"({"v":)" + veiculo + "}";
    const std::string rasa = R"({"success":true,"data":[{"id":1,"veiculo":)" + veiculo + "}]}";
    const ravex::JsonOrdenado rotas = ravex::dadosDaResposta(QString::fromStdString(rasa), "sem lista");
    ASSERT_EQ(rotas.size(), 1u);
    EXPECT_EQ(ravex::placaDaRota(rotas.front()), QStringLiteral("RTA1234"));

    const int fundo = 200000;
    const std::string profunda = R"({"success":true,"data":[{"id":1,"veiculo":)" + std::string(fundo, '[') +
                                 std::string(fundo, ']') + "}]}";
    EXPECT_THROW(ravex::dadosDaResposta(QString::fromStdString(profunda), "sem lista"), std::runtime_error);
}

} // namespace
