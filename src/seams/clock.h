#pragma once
// Time as the timer sees it. The tick is monotonic and stops while the machine
// sleeps; the boot clock keeps going through a sleep and is never set; the
// wall time is what a person reads, and may be set back or forward at any
// moment. The drift of the tick against the boot clock is how a sleep is
// detected; the boot clock is what a resume on the same boot trusts.
#include <cstdint>
#include <string>

#include "base/wall_time.h"

namespace tempiro {

struct Clock {
    virtual ~Clock() = default;
    // Milliseconds since program start (monotonic).
    virtual std::int64_t tick_ms() = 0;
    // A UTC instant, whole seconds since 1970: stored as it is, shown in
    // local time (wall_parts).
    virtual std::int64_t wall() = 0;
    // Whole seconds on a counter that keeps running while the machine sleeps
    // and is never set (CLOCK_BOOTTIME). The sleep detection compares it with
    // the tick, so that a daylight-saving change or a clock set by hand is
    // not taken for a sleep. Clocks without such a counter use the wall time.
    virtual std::int64_t boot_s() { return wall(); }
    // The same counter in milliseconds.
    virtual std::int64_t boot_ms() { return boot_s() * 1000; }
    // Which boot the counter belongs to: its instants compare only within one
    // boot. Empty when unknown, and then no instant on it is trusted later.
    virtual std::string boot_id() { return {}; }
};

} // namespace tempiro
