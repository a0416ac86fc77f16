#include "app/system_clock.h"

#include <ctime>
#include <glib.h>

#include "base/process_identity.h"

namespace tempiro {

SystemClock::SystemClock() : start_us_(g_get_monotonic_time()) {
    // Without the counter, no instant on it may be trusted by a later run.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) boot_id_ = read_boot_id("/proc");
}

std::int64_t SystemClock::tick_ms() {
    return (g_get_monotonic_time() - start_us_) / 1000;
}

std::int64_t SystemClock::wall() {
    return utc_now();
}

std::int64_t SystemClock::boot_s() {
    return boot_ms() / 1000;
}

std::int64_t SystemClock::boot_ms() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return wall() * 1000;
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

} // namespace tempiro
