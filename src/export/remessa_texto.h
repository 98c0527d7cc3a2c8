#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Text rules shared by the fixed-width remittance writers.

// Accented letters become plain ones; with `removeEspeciais` the punctuation and symbols the routing
// programs reject are deleted as well. Letters outside the table (ê, û, ...) pass unchanged.
QString RemoveAcentos(const QString& texto, bool removeEspeciais);
QString Espacos(int quantidade);
QString TrocaCaractere(const QString& texto, QChar de, QChar para);

// A: text left-aligned and filled with blanks; N: right-aligned and filled with zeros.
enum class TipoCampo { A, N };

// Trims blanks and control characters at both ends, turns the control characters inside into
// blanks, fills up to `tamanho` and, with `corta`, keeps the first `tamanho` characters (a number
// that does not fit loses its right-hand end). Characters are code points: one byte each in the file.
QString FormataCampo(const QString& texto, TipoCampo tipo, int tamanho, bool corta);
// The same, appended to `destino`: a line is built without a string per field.
void AcrescentaCampo(QString& destino, QStringView texto, TipoCampo tipo, int tamanho, bool corta);
