#pragma once
// Time as the timer sees it. The tick is monotonic and stops while the machine
// sleeps; the wall time keeps going. Their drift is how a sleep is detected.
#include <cstdint>

namespace tempiro {

struct Clock {
    virtual ~Clock() = default;
    // Milliseconds since program start (monotonic).
    virtual std::int64_t tick_ms() = 0;
    // Local wall clock read as if it were UTC, whole seconds since 1970.
    virtual std::int64_t wall() = 0;
    // Whole seconds on a counter that keeps running while the machine sleeps
    // and is never set (CLOCK_BOOTTIME). The sleep detection compares it with
    // the tick, so that a daylight-saving change or a clock set by hand is
    // not taken for a sleep. Clocks without such a counter use the wall time.
    virtual std::int64_t boot_s() { return wall(); }
};

// The real clocks: g_get_monotonic_time and localtime_r + timegm.
struct SystemClock final : Clock {
    SystemClock();
    std::int64_t tick_ms() override;
    std::int64_t wall() override;
    std::int64_t boot_s() override;

  private:
    std::int64_t start_us_;
};

// Local calendar time of a wall value, for formatting ("%Y%m%d_%H%M%S" ...).
// The value is already local, so it is broken down without any time zone.
struct WallParts {
    int year, month, day, hour, minute, second;
};
WallParts wall_parts(std::int64_t wall);

} // namespace tempiro
