#include "import/resposta_soap_visilog.h"
#include "alvos.h"

#include <QByteArray>

// The Visilog route service's SOAP envelope: its result element, or its fault.
void fuzz::resposta_soap_visilog(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray corpo =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const RespostaSoap lida = leRespostaSoap(corpo, QStringLiteral("getRotasPerResult"));
    exige(lida.temResultado || lida.resultado.isEmpty(), "resultado sem o elemento");
    exige(lida.falha || lida.textoFalha.isEmpty(), "texto de falha sem a falha");
}
