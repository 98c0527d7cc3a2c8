#pragma once

#include <QString>

// Every occurrence of `procura`, left to right, without re-scanning what was put in.
QString SubstituiTexto(const QString& texto, const QString& procura, const QString& substitui);
// Fills on the left (right-aligns) up to `tamanho`, then keeps the leftmost `tamanho` characters.
// Characters are code points, as the fixed-width files count them (one byte each).
QString PreencheEsquerda(const QString& texto, int tamanho, QChar caractere);
// Fills on the right (left-aligns) up to `tamanho`, then keeps the leftmost `tamanho` characters.
QString PreencheDireita(const QString& texto, int tamanho, QChar caractere);
