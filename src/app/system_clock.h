#pragma once
// The program's real clocks, behind the Clock seam.
#include <cstdint>
#include <string>

#include "seams/clock.h"

namespace tempiro {

// g_get_monotonic_time for the tick, time(2) for the wall, CLOCK_BOOTTIME and
// the kernel's boot id for the boot clock.
struct SystemClock final : Clock {
    SystemClock();
    std::int64_t tick_ms() override;
    std::int64_t wall() override;
    std::int64_t boot_s() override;
    // g_get_monotonic_time() at tick 0: the cue log gives its instants on
    // the system's monotonic clock, which other programs can read too.
    std::int64_t origin_us() const { return start_us_; }
    std::int64_t boot_ms() override;
    std::string boot_id() override { return boot_id_; }

  private:
    std::int64_t start_us_;
    std::string boot_id_;
};

} // namespace tempiro
