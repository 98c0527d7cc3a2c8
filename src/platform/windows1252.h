#pragma once

#include <QByteArray>
#include <QString>

// The workstation's ANSI code page: what a character outside it becomes is "?".
namespace windows1252 {
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
} // namespace windows1252
