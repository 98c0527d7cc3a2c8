#include "carga_estacoes.h"
#include "gerador_dados.h"
#include "support/test_database.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Each station of the load is a copy of this program running this test alone.
TEST(CargaEstacoes, DISABLED_Estacao) {
    ASSERT_TRUE(executaEstacaoDoAmbiente());
}

// Four stations for a few seconds on a small generated company: two alone and one pair on the same
// orders, the pair's refusals expected, nothing sent or linked twice, nothing lost, nothing left.
TEST(CargaEstacoes, QuatroEstacoesSemErroNemEnvioOuVinculoDuplo) {
    TestDatabase banco;
    OpcoesGeracao geracao;
    geracao.clientes = 300;
    geracao.produtos = 200;
    geracao.pedidos = 2000;
    geracao.itens = 6000;
    geracao.prontos = 40;
    geracao.veiculos = 20;
    geracao.lote = 120;
    geracao.hoje = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    PGconn* conexao = banco.connect();
    const ResumoGeracao resumo = geraDados(conexao, geracao);
    PQfinish(conexao);
    ASSERT_EQ(resumo.lote, 120);

    db::Database database;
    database.open(banco.conninfo());
    const QDate hoje = QDate::currentDate();
    QTemporaryDir pasta;
    OpcoesCarga carga;
    carga.banco = banco.conninfo();
    carga.estacoes = 4;
    carga.segundos = 3;
    carga.pedidosPorFatia = 20;
    carga.rotasPorFatia = 3;
    carga.pasta = pasta.path();
    carga.inicio = hoje.addDays(-30);
    carga.fim = hoje;
    const ResultadoCarga r = executaCarga(database, carga, [] {
        return std::vector<std::string>{"/proc/self/exe", "--gtest_filter=CargaEstacoes.DISABLED_Estacao",
                                        "--gtest_also_run_disabled_tests"};
    });

    EXPECT_EQ(r.erros, 0) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(r.deadlocks, 0);
    EXPECT_EQ(r.enviosDuplos, 0);
    EXPECT_EQ(r.vinculosDuplos, 0);
    EXPECT_GE(r.lista.vezes, 4);
    EXPECT_GE(r.exportacao.vezes, 3);
    EXPECT_GE(r.importacao.vezes, 4);
    // Three shares, each round of each share put back once: every order of it went out once and
    // into one load.
    ASSERT_GE(r.desfazer.vezes, 3);
    EXPECT_EQ(r.pedidosEnviados, r.desfazer.vezes * 20);
    EXPECT_EQ(r.pedidosVinculados, r.desfazer.vezes * 20);
    // The pair's partner found its orders taken and linked in every round.
    EXPECT_GT(r.recusasEnvio, 0);
    EXPECT_GT(r.recusasVinculo, 0);
}

} // namespace
