/*
 * Swaps characters one for one, so the result is as long as the input.
 */
#include "export/texto_uma_linha.h"

QString TextoUmaLinha(const QString& texto) {
    QString linha = texto;
    for (QChar& c : linha) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c.unicode() == 0x85)
            c = u' ';
    }
    return linha;
}
