/*
 * Builds rows in COPY text format in a buffer, adds their bytes to the caller's checksum and sends
 * them to the server when there is a connection. A row is a chain of field calls closed by
 * fimLinha, which flushes the buffer once it is large enough; termina flushes the rest and ends
 * the COPY. The connection stays in copy mode from the constructor to termina, so it can run no
 * other statement in between.
 */
#include "copia_tabela.h"

#include <charconv>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

// A threshold for flushing, not a cap: the buffer passes 1048576 bytes by what is left of the row
// that crosses it.
constexpr std::size_t limiteBuffer = 1 << 20;

// FNV-1a, 64 bits.
void acumula(std::uint64_t& soma, std::string_view bytes) {
    // Taken as unsigned: where char is signed, a byte above 127 would be sign-extended and flip
    // the upper bits of the sum.
    for (const unsigned char c : bytes) {
        soma ^= c;
        soma *= 0x100000001b3ULL;
    }
}

} // namespace

std::string textoDia(std::chrono::sys_days dia) {
    const std::chrono::year_month_day ymd(dia);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return texto;
}

CopiaTabela::CopiaTabela(PGconn* conexao, std::string_view tabela, std::string_view colunas,
                         std::uint64_t& soma)
    : conexao_(conexao), tabela_(tabela), soma_(soma) {
    // Added before the connection is looked at, so that a run without a database gives the same
    // sum as one that sends the rows.
    acumula(soma_, tabela);
    if (!conexao_)
        return;
    const std::string comando = "COPY " + tabela_ + " (" + std::string(colunas) + ") FROM STDIN";
    PGresult* resultado = PQexec(conexao_, comando.c_str());
    const bool ok = PQresultStatus(resultado) == PGRES_COPY_IN;
    PQclear(resultado);
    if (!ok)
        throw std::runtime_error(tabela_ + ": " + PQerrorMessage(conexao_));
    // The extra 4096 bytes let the row that crosses the threshold fit, as a rule, without a
    // reallocation.
    buffer_.reserve(limiteBuffer + 4096);
}

void CopiaTabela::campo() {
    if (!primeiro_)
        buffer_ += '\t';
    primeiro_ = false;
}

// The backslash goes in raw here; texto doubles it, so a value that really reads \N arrives as
// text and not as null.
CopiaTabela& CopiaTabela::nulo() {
    campo();
    buffer_ += "\\N";
    return *this;
}

CopiaTabela& CopiaTabela::texto(std::string_view valor) {
    campo();
    for (const char c : valor) {
        switch (c) {
        case '\\':
            buffer_ += "\\\\";
            break;
        case '\t':
            buffer_ += "\\t";
            break;
        case '\n':
            buffer_ += "\\n";
            break;
        case '\r':
            buffer_ += "\\r";
            break;
        default:
            buffer_ += c;
        }
    }
    return *this;
}

CopiaTabela& CopiaTabela::textoOuNulo(std::string_view valor) {
    return valor.empty() ? nulo() : texto(valor);
}

CopiaTabela& CopiaTabela::inteiro(std::int64_t valor) {
    campo();
    char texto[24];
    const auto fim = std::to_chars(texto, texto + sizeof texto, valor).ptr;
    buffer_.append(texto, fim);
    return *this;
}

// to_chars ignores the locale, so the separator is a point: 12.5 with two places gives 12.50.
CopiaTabela& CopiaTabela::decimal(double valor, int casas) {
    campo();
    char texto[48];
    const auto fim = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed, casas).ptr;
    buffer_.append(texto, fim);
    return *this;
}

CopiaTabela& CopiaTabela::dia(std::chrono::sys_days valor) {
    campo();
    buffer_ += textoDia(valor);
    return *this;
}

void CopiaTabela::fimLinha() {
    buffer_ += '\n';
    primeiro_ = true;
    ++linhas_;
    if (buffer_.size() >= limiteBuffer)
        envia();
}

// The sum runs byte by byte, so where the buffer is cut does not change it. Clearing also without
// a connection keeps the memory bounded.
void CopiaTabela::envia() {
    acumula(soma_, buffer_);
    if (conexao_ && !buffer_.empty() && PQputCopyData(conexao_, buffer_.data(), int(buffer_.size())) != 1)
        throw std::runtime_error(tabela_ + ": " + PQerrorMessage(conexao_));
    buffer_.clear();
}

std::int64_t CopiaTabela::termina() {
    envia();
    if (!conexao_)
        return linhas_;
    if (PQputCopyEnd(conexao_, nullptr) != 1)
        throw std::runtime_error(tabela_ + ": " + PQerrorMessage(conexao_));
    std::string erro;
    // libpq takes no new command until PQgetResult has returned null, so the loop goes on after a
    // failure and keeps the first error text for the exception.
    while (PGresult* resultado = PQgetResult(conexao_)) {
        if (PQresultStatus(resultado) != PGRES_COMMAND_OK && erro.empty())
            erro = PQresultErrorMessage(resultado);
        PQclear(resultado);
    }
    if (!erro.empty())
        throw std::runtime_error(tabela_ + ": " + erro);
    return linhas_;
}
