/*
 * Elapsed milliseconds count from construction on GLib's monotonic clock, so setting the wall
 * clock does not disturb them; boot_s falls back to wall() if CLOCK_BOOTTIME cannot be read.
 */
#include "app/system_clock.h"

#include <ctime>
#include <glib.h>

namespace tempiro {

SystemClock::SystemClock() : start_us_(g_get_monotonic_time()) {}

std::int64_t SystemClock::tick_ms() {
    return (g_get_monotonic_time() - start_us_) / 1000;
}

std::int64_t SystemClock::wall() {
    return local_wall_now();
}

std::int64_t SystemClock::boot_s() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return wall();
    return static_cast<std::int64_t>(ts.tv_sec);
}

} // namespace tempiro
