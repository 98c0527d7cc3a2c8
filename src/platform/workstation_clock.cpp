#include "platform/workstation_clock.h"

namespace relogio {

namespace {
std::function<QDateTime()>& current() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime agora() {
    return current() ? current()() : QDateTime::currentDateTime();
}

void substitui(std::function<QDateTime()> clock) {
    current() = std::move(clock);
}

} // namespace relogio
