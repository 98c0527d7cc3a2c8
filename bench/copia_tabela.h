#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

struct pg_conn;
typedef struct pg_conn PGconn;

// Rows of one table sent with COPY ... FROM STDIN (text format), with a running checksum of every
// byte so that two generations can be compared without a database. No connection: checksum only.
class CopiaTabela {
public:
    CopiaTabela(PGconn* conexao, std::string_view tabela, std::string_view colunas, std::uint64_t& soma);
    CopiaTabela(const CopiaTabela&) = delete;
    CopiaTabela& operator=(const CopiaTabela&) = delete;

    CopiaTabela& nulo();
    CopiaTabela& texto(std::string_view valor);
    // Null when empty: the host stores no empty texts.
    CopiaTabela& textoOuNulo(std::string_view valor);
    CopiaTabela& inteiro(std::int64_t valor);
    CopiaTabela& decimal(double valor, int casas);
    CopiaTabela& dia(std::chrono::sys_days valor);
    void fimLinha();
    // Sends what is left and checks the server's answer; the number of rows.
    std::int64_t termina();

private:
    void campo();
    void envia();

    PGconn* conexao_;
    std::string tabela_;
    std::uint64_t& soma_;
    std::string buffer_;
    bool primeiro_ = true;
    std::int64_t linhas_ = 0;
};

// "YYYY-MM-DD"
std::string textoDia(std::chrono::sys_days dia);
