#pragma once
// The program's real clocks, behind the Clock seam.
#include <cstdint>

#include "seams/clock.h"

namespace tempiro {

// The real clocks: g_get_monotonic_time and localtime_r + timegm.
struct SystemClock final : Clock {
    SystemClock();
    std::int64_t tick_ms() override;
    std::int64_t wall() override;
    std::int64_t boot_s() override;
    // g_get_monotonic_time() at tick 0: the cue log gives its instants on
    // the system's monotonic clock, which other programs can read too.
    std::int64_t origin_us() const { return start_us_; }

  private:
    std::int64_t start_us_;
};

} // namespace tempiro
