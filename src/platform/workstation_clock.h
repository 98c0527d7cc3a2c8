#pragma once

#include <QDateTime>
#include <functional>

// The workstation's local date and time. The server's comes from DataHoraServidor; this clock is
// read only where the workstation's own time matters (the clock check, logs). Tests replace it.
namespace relogio {

QDateTime agora();
void substitui(std::function<QDateTime()> clock); // empty function: back to the real clock

} // namespace relogio
