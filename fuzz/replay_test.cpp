#include "alvos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
};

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

} // namespace
