/*
 * Takes the signed gap between the two clocks in milliseconds and bounds its absolute value.
 */
#include "host/server_clock_check.h"

#include <cstdlib>

bool relogioServidorConfere(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 tolerance = 3LL * 60 * 60 * 1000;
    return std::llabs(local.msecsTo(servidor)) <= tolerance;
}
