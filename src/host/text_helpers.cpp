#include "host/text_helpers.h"

namespace {

// Where the text is cut to `tamanho` characters, and how many characters are before that point. A
// character is a code point: the files these fields go to have one byte for each, so a character
// outside the 16-bit range takes one place, never two, and is never cut in half.
struct Corte {
    qsizetype posicao = 0;
    int caracteres = 0;
};

Corte corteEm(const QString& texto, int tamanho) {
    Corte corte;
    while (corte.posicao < texto.size() && corte.caracteres < tamanho) {
        const bool par = texto[corte.posicao].isHighSurrogate() && corte.posicao + 1 < texto.size() &&
                         texto[corte.posicao + 1].isLowSurrogate();
        corte.posicao += par ? 2 : 1;
        ++corte.caracteres;
    }
    return corte;
}

} // namespace

QString SubstituiTexto(const QString& texto, const QString& procura, const QString& substitui) {
    if (procura.isEmpty())
        return texto;
    QString result = texto;
    return result.replace(procura, substitui, Qt::CaseSensitive);
}

QString PreencheEsquerda(const QString& texto, int tamanho, QChar caractere) {
    const Corte corte = corteEm(texto, tamanho);
    if (corte.posicao < texto.size())
        return texto.left(corte.posicao);
    return QString(qMax(0, tamanho - corte.caracteres), caractere) + texto;
}

QString PreencheDireita(const QString& texto, int tamanho, QChar caractere) {
    const Corte corte = corteEm(texto, tamanho);
    if (corte.posicao < texto.size())
        return texto.left(corte.posicao);
    return texto + QString(qMax(0, tamanho - corte.caracteres), caractere);
}
