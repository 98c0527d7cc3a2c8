#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading the answer files the routing programs write: Windows-1252 text, CR LF or LF lines,
// numbers with the point as decimal separator whatever the workstation's settings are.

// The whole file; throws std::runtime_error when it cannot be opened or read, or is larger than any
// routing program's answer (64 MB). An empty file gives empty, not null, content.
QByteArray leArquivoRetorno(const QString& caminho);

// Lines as the file's bytes hold them, without their breaks; no empty line after the last break.
QStringList linhasArquivoRetorno(const QByteArray& conteudo);

// A number written with the point as decimal separator and no thousands; throws std::runtime_error
// quoting the field otherwise.
double leNumeroRetorno(const QString& campo);

// A field as a message quotes it: a whole line of something else would make a message nobody reads.
QString citaCampoRetorno(const QString& campo);
