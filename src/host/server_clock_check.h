#pragma once

#include <QDateTime>

// The modal console opens only when the server's clock is within 3 hours of the workstation's,
// either way; exactly 3 hours still passes.
bool relogioServidorConfere(const QDateTime& servidor, const QDateTime& local);
