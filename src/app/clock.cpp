/*
 * Reads the monotonic, wall and boot clocks and splits wall values into calendar parts. wall() and
 * wall_parts must stay paired: one encodes local time as if it were UTC, and the other decodes it
 * the same way.
 */
#include "app/clock.h"

#include <ctime>
#include <glib.h>

namespace tempiro {

SystemClock::SystemClock() : start_us_(g_get_monotonic_time()) {}

std::int64_t SystemClock::tick_ms() {
    return (g_get_monotonic_time() - start_us_) / 1000;
}

std::int64_t SystemClock::wall() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::int64_t>(timegm(&local));
}

std::int64_t SystemClock::boot_s() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return wall();
    return static_cast<std::int64_t>(ts.tv_sec);
}

WallParts wall_parts(std::int64_t wall) {
    std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace tempiro
