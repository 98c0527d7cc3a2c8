#pragma once

#include <QtGlobal>

// The most any outside answer is read into memory: a routing program's return file or a service's
// body. Real ones stay far below it; past it something is wrong, and reading on would only fill
// memory.
constexpr qint64 TamanhoMaximoResposta = 64 * 1024 * 1024;
