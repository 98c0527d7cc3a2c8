/*
 * Passes each libFuzzer input to the target that ROT_FUZZ_ALVO names at compile time.
 */
#include "alvos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    fuzz::ROT_FUZZ_ALVO(dados, tamanho);
    return 0;
}
