#include "alvos.h"
#include "monitoring/trafegus/respostas_trafegus.h"

#include <QString>
#include <algorithm>
#include <cmath>

// A Trafegus answer to a search, a registration or the trip insertion: what the failure line shows
// is JSON, and an entity or trip code taken is a number. None of these readers throws: the registration reads
// its answer outside any guard.
void fuzz::trafegus_respostas(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    (void)trafegus::ehJson(texto);
    const trafegus::JsonOrdenado resposta = trafegus::lido(texto);
    exige(resposta.is_object(), "resposta lida não é um objeto");
    for (const char* chave : {"error", "mensagem"}) {
        const std::string emJson = trafegus::jsonTexto(resposta, chave).toStdString();
        exige(!trafegus::JsonOrdenado::parse(emJson, nullptr, false).is_discarded(),
              "valor mostrado não é JSON");
        (void)trafegus::primeiroValor(resposta, chave);
    }
    for (const char* chave : {"codigo", "codigo_veiculo"})
        if (const std::optional<QString> codigo = trafegus::codigoEntidade(texto, QString::fromLatin1(chave)))
            exige(codigo->size() <= 15 && std::all_of(codigo->begin(), codigo->end(),
                                                      [](QChar c) { return c >= u'0' && c <= u'9'; }),
                  "código de cadastro que não é número aceito");
    if (const std::optional<QString> codigo = trafegus::viagemInserida(texto)) {
        bool numerico = false;
        const double valor = codigo->toDouble(&numerico);
        exige(numerico && std::isfinite(valor), "código de viagem não numérico aceito");
    }
}
