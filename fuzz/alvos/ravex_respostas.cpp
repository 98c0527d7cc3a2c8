#include "alvos.h"
#include "monitoring/campos_json.h"
#include "monitoring/ravex/respostas_ravex.h"
#include "monitoring/valores_corpo.h"

#include <QString>
#include <cmath>
#include <exception>

namespace {

void confereNumero(double valor, const char* mensagem) {
    fuzz::exige(std::isfinite(valor), mensagem);
}

} // namespace

// A Ravex answer as the sends and the route retrieval read it: the id a send keeps, the route list
// (id, plate, distance) and a route's order list. Whatever a reader accepts as a number is one; what
// it refuses it refuses with an exception its caller handles.
void fuzz::ravex_respostas(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    for (const QString& chave : {QStringLiteral("data"), QStringLiteral("id")})
        if (const std::optional<double> id = valores::idDaResposta(getCamposJsonString(texto, chave)))
            exige(valores::cabeComoId(*id), "id que não cabe numa coluna de id aceito");

    try {
        const ravex::JsonOrdenado rotas = ravex::dadosDaResposta(texto, "data não é uma lista de rotas");
        exige(rotas.is_array(), "rotas fora de uma lista");
        for (const ravex::JsonOrdenado& rota : rotas) {
            try {
                exige(valores::cabeComoId(ravex::idDaRota(rota)),
                      "id de rota que não cabe numa coluna aceito");
                (void)ravex::placaDaRota(rota);
                confereNumero(ravex::kmDaRota(rota), "distância não numérica aceita");
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }

    try {
        const ravex::JsonOrdenado itens = ravex::dadosDaResposta(texto, "data não é uma lista de pedidos");
        for (const ravex::JsonOrdenado& item : itens) {
            try {
                const ravex::PedidoDaRota pedido = ravex::pedidoDaRota(item);
                confereNumero(pedido.pedido, "pedido não numérico aceito");
                if (pedido.ordem)
                    confereNumero(*pedido.ordem, "ordem não numérica aceita");
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}
