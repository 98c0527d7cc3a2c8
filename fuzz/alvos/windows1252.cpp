#include "platform/windows1252.h"
#include "alvos.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The code page both ways: a file's bytes decode one character each, and any text (UTF-8 from
// outside) encodes to one byte per code point.
void fuzz::windows1252(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const QString lido = windows1252::decode(bytes);
    exige(lido.size() == bytes.size(), "decodificação não dá um caractere por byte");
    const QByteArray regravado = windows1252::encode(lido);
    exige(regravado.size() == bytes.size(), "recodificação muda o tamanho");
    exige(windows1252::decode(regravado) ==
              windows1252::decode(windows1252::encode(windows1252::decode(regravado))),
          "ida e volta instável");

    const QString texto = QString::fromUtf8(bytes);
    exige(windows1252::encode(texto).size() == texto.toUcs4().size(), "um byte por ponto de código");
}
