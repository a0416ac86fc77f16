#pragma once
// Time as the timer sees it. The tick is monotonic and stops while the machine
// sleeps; the wall time keeps going. Their drift is how a sleep is detected.
#include <cstdint>

#include "base/wall_time.h"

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

} // namespace tempiro
