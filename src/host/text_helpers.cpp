#include "host/text_helpers.h"

QString SubstituiTexto(const QString& texto, const QString& procura, const QString& substitui) {
    if (procura.isEmpty())
        return texto;
    QString result = texto;
    return result.replace(procura, substitui, Qt::CaseSensitive);
}

QString PreencheEsquerda(const QString& texto, int tamanho, QChar caractere) {
    if (texto.size() >= tamanho)
        return texto.left(tamanho);
    return QString(tamanho - texto.size(), caractere) + texto;
}

QString PreencheDireita(const QString& texto, int tamanho, QChar caractere) {
    if (texto.size() >= tamanho)
        return texto.left(tamanho);
    return texto + QString(tamanho - texto.size(), caractere);
}
