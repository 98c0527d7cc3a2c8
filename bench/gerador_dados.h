#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;

// What the synthetic ERP holds. The defaults are a mid-sized distributor's year.
struct OpcoesGeracao {
    std::uint64_t semente = 20250314;
    int empresas = 1;
    int clientes = 20000; // each client has a 1 in 5 chance of one or two delivery places
    int produtos = 5000;
    int pedidos = 100000; // over the year before `hoje`
    int itens = 500000;
    // Orders of company 1 the console's pending list shows for its default period (the 31 days
    // ending on `hoje`); the other companies get as many each.
    int prontos = 2000;
    int veiculos = 300;
    // Released, never exported orders of company 1 with three items each, dated 31 to 120 days
    // before `hoje` so that no default period lists them: what the export and import benchmarks
    // send and route. Part of `pedidos` and `itens`.
    int lote = 10000;
    std::chrono::sys_days hoje{};
};

struct ResumoGeracao {
    std::vector<std::pair<std::string, std::int64_t>> linhas; // table, rows
    std::uint64_t soma = 0;                                   // checksum of every row sent
    int prontosEmpresa1 = 0;
    int lote = 0;
};

// Fills the schema's tables (empty, just loaded from db/schema) in one transaction, plus the
// schema "bench" with what the benchmarks need to know about the data. The same options give the
// same rows. No connection: only the checksum is computed.
ResumoGeracao geraDados(PGconn* conexao, const OpcoesGeracao& opcoes);
