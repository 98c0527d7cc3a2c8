// rot_gera_dados: fills a database just loaded from db/schema with a synthetic year of ERP data.

#include "gerador_dados.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace {

void uso() {
    std::fprintf(stderr,
                 "uso: rot_gera_dados --banco CONNINFO [opções]\n"
                 "     rot_gera_dados --so-soma [opções]   (sem banco: só a soma de verificação)\n"
                 "opções (padrão entre parênteses):\n"
                 "  --semente N (20250314)  --hoje AAAA-MM-DD (hoje)  --empresas N (1)\n"
                 "  --clientes N (20000)  --produtos N (5000)  --pedidos N (100000)  --itens N (500000)\n"
                 "  --prontos N (2000)  --veiculos N (300)  --lote N (10000)\n");
}

// The day comes from the local clock, not UTC. tm_year counts from 1900 and tm_mon from 0, so
// March 2025 arrives as 125 and 2.
std::chrono::sys_days hojeLocal() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    return std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) / unsigned(local.tm_mon + 1) /
                                 unsigned(local.tm_mday));
}

// sscanf checks just the shape of three numbers; ymd.ok() then turns down dates that do not exist,
// such as 2025-02-30.
std::chrono::sys_days leDia(const std::string& texto) {
    int a = 0, m = 0, d = 0;
    if (std::sscanf(texto.c_str(), "%d-%d-%d", &a, &m, &d) != 3)
        throw std::invalid_argument("data inválida: " + texto);
    const std::chrono::year_month_day ymd{std::chrono::year(a), std::chrono::month(unsigned(m)),
                                          std::chrono::day(unsigned(d))};
    if (!ymd.ok())
        throw std::invalid_argument("data inválida: " + texto);
    return std::chrono::sys_days(ymd);
}

// Accepts statements that return no rows; a SELECT would end in the exception. The error text is
// copied before PQclear because it belongs to the result.
void executa(PGconn* conexao, const char* sql) {
    PGresult* r = PQexec(conexao, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string erro = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string(sql) + ": " + erro);
}

} // namespace

// Exit codes: 0 for success or help, 2 for bad options, 1 when the connection, the generation or
// the vacuum fails.
int main(int argc, char** argv) {
    OpcoesGeracao opcoes;
    // Set before the options are read so that --hoje can replace it. The generated dates hang on
    // this day, so repeating a run on another day takes the same --hoje as well as the same seed.
    opcoes.hoje = hojeLocal();
    std::string banco;
    bool soSoma = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string nome = argv[i];
            if (nome == "--so-soma") {
                soSoma = true;
                continue;
            }
            if (nome == "-h" || nome == "--help") {
                uso();
                return 0;
            }
            // From here on an option takes a value, which ++i consumes; the flags without one were
            // handled above.
            if (i + 1 >= argc)
                throw std::invalid_argument("falta o valor de " + nome);
            const std::string valor = argv[++i];
            if (nome == "--banco")
                banco = valor;
            else if (nome == "--hoje")
                opcoes.hoje = leDia(valor);
            else if (nome == "--semente")
                opcoes.semente = std::stoull(valor);
            else if (nome == "--empresas")
                opcoes.empresas = std::stoi(valor);
            else if (nome == "--clientes")
                opcoes.clientes = std::stoi(valor);
            else if (nome == "--produtos")
                opcoes.produtos = std::stoi(valor);
            else if (nome == "--pedidos")
                opcoes.pedidos = std::stoi(valor);
            else if (nome == "--itens")
                opcoes.itens = std::stoi(valor);
            else if (nome == "--prontos")
                opcoes.prontos = std::stoi(valor);
            else if (nome == "--veiculos")
                opcoes.veiculos = std::stoi(valor);
            else if (nome == "--lote")
                opcoes.lote = std::stoi(valor);
            else
                throw std::invalid_argument("opção desconhecida: " + nome);
        }
        if (banco.empty() && !soSoma)
            throw std::invalid_argument("falta --banco (ou --so-soma)");
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "rot_gera_dados: %s\n", erro.what());
        uso();
        return 2;
    }

    // Declared outside the try so that the handler can close it. It stays null with --so-soma,
    // even beside --banco, and PQfinish accepts null.
    PGconn* conexao = nullptr;
    try {
        const auto inicio = std::chrono::steady_clock::now();
        if (!soSoma) {
            conexao = PQconnectdb(banco.c_str());
            // A failed connection usually still gives a handle, which carries the message and has
            // to be closed with PQfinish.
            if (PQstatus(conexao) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(conexao));
        }
        const ResumoGeracao resumo = geraDados(conexao, opcoes);
        // VACUUM cannot run inside a transaction block, so it has to wait until geraDados has
        // committed.
        if (conexao) {
            // Statistics for the planner and hint bits set now, not during the first measurement.
            executa(conexao, "VACUUM (ANALYZE)");
        }
        const double segundos =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        for (const auto& [tabela, linhas] : resumo.linhas)
            std::printf("  %-42s %10lld\n", tabela.c_str(), static_cast<long long>(linhas));
        // The checksum is printed with the same 16 hexadecimal digits as bench.geracao.soma, so
        // the two can be compared as text.
        std::printf("soma %016llx, %d pedidos prontos na empresa 1, lote de %d pedidos, %.1f s\n",
                    static_cast<unsigned long long>(resumo.soma), resumo.prontosEmpresa1, resumo.lote,
                    segundos);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "rot_gera_dados: %s\n", erro.what());
        PQfinish(conexao);
        return 1;
    }
    PQfinish(conexao);
    return 0;
}
