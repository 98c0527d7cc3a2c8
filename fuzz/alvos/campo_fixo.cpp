#include "alvos.h"
#include "export/remessa_texto.h"
#include "platform/windows1252.h"

#include <QString>

// A fixed-width field of the remittance files: any UTF-8 text, any width; cut to size, it takes
// exactly its width in the file, and appending it to a line gives the same text.
void fuzz::campo_fixo(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 2)
        return;
    const int largura = dados[0];
    const TipoCampo tipo = (dados[1] & 1) ? TipoCampo::N : TipoCampo::A;
    const bool corta = (dados[1] & 2) != 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados + 2), qsizetype(tamanho - 2));

    const QString campo = FormataCampo(texto, tipo, largura, corta);
    const qsizetype bytes = windows1252::encode(campo).size();
    if (corta)
        exige(bytes == largura, "campo cortado fora da largura");
    else
        exige(bytes >= largura, "campo mais curto que a largura");
    for (const QChar c : campo)
        exige(c != u'\n' && c != u'\r' && c != u'\t', "quebra de linha dentro do campo");

    QString linha = QStringLiteral("X");
    AcrescentaCampo(linha, texto, tipo, largura, corta);
    exige(linha == QStringLiteral("X") + campo, "AcrescentaCampo difere de FormataCampo");

    const QString semAcentos = RemoveAcentos(texto, true);
    exige(semAcentos.size() <= texto.size(), "RemoveAcentos aumentou o texto");
}
