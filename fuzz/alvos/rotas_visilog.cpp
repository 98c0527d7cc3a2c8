#include "alvos.h"
#include "import/leitura_rotas_visilog.h"

#include <QString>
#include <stdexcept>

// The route list inside the Visilog answer, walked as the import walks it: each route's plate, code
// and order list, each order's number, stop and route.
void fuzz::rotas_visilog(const std::uint8_t* dados, std::size_t tamanho) {
    using namespace rotas_visilog;
    const QString resposta = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    try {
        const nlohmann::json rotas = leRespostaVisilog(resposta);
        if (rotas.is_discarded() || !rotas.is_array())
            return;
        for (const nlohmann::json& rota : rotas) {
            if (!rota.is_object())
                continue;
            try {
                texto(rota, "ROT_PLACA", QStringLiteral("A rota"));
                texto(rota, "ROT_CODROTA", QStringLiteral("A rota"));
                const nlohmann::json& pedidos = chave(rota, "ROT_LISTPED", QStringLiteral("A rota"));
                if (!pedidos.is_array())
                    continue;
                for (const nlohmann::json& pedido : pedidos) {
                    if (!pedido.is_object())
                        continue;
                    try {
                        numero(pedido, "PED_DOC", QStringLiteral("O pedido"));
                        numero(pedido, "PED_ROTA_SEQ", QStringLiteral("O pedido"));
                        numero(pedido, "PED_ROTA", QStringLiteral("O pedido"));
                    } catch (const std::runtime_error&) {
                    }
                }
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const std::runtime_error&) {
        // nesting past the limit is refused
    }
}
