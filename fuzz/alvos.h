#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Each fuzz target reads bytes from outside as the module does and checks what must hold for any
// input; a crash, a sanitizer report or a broken check (std::abort) is the finding.
namespace fuzz {

using Alvo = void (*)(const std::uint8_t* dados, std::size_t tamanho);

void retorno_roadnet(const std::uint8_t* dados, std::size_t tamanho);
void retorno_pathfind(const std::uint8_t* dados, std::size_t tamanho);
void arquivo_retorno(const std::uint8_t* dados, std::size_t tamanho);
void campos_json(const std::uint8_t* dados, std::size_t tamanho);
void resposta_soap_visilog(const std::uint8_t* dados, std::size_t tamanho);
void rotas_visilog(const std::uint8_t* dados, std::size_t tamanho);
void resposta_sefaz(const std::uint8_t* dados, std::size_t tamanho);
void windows1252(const std::uint8_t* dados, std::size_t tamanho);
void campo_fixo(const std::uint8_t* dados, std::size_t tamanho);
void ravex_respostas(const std::uint8_t* dados, std::size_t tamanho);
void trafegus_respostas(const std::uint8_t* dados, std::size_t tamanho);
void pathfind_respostas(const std::uint8_t* dados, std::size_t tamanho);

// What every target holds: aborts with the message when `condicao` is false.
inline void exige(bool condicao, const char* mensagem) {
    if (!condicao) {
        std::fprintf(stderr, "fuzz: %s\n", mensagem);
        std::abort();
    }
}

} // namespace fuzz
