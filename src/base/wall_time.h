#pragma once
// The program's time: UTC instants, whole seconds since 1970, stored as they
// are and shown in local time. A daylight-saving change or a journey moves
// the local reading, never a stored instant.
#include <cstdint>

namespace tempiro {

// Now, as a UTC instant (time(2)).
std::int64_t utc_now();

// The local calendar time of a UTC instant, for what a person reads: dates on
// the display and in the memo, the stamps of file and folder names.
struct WallParts {
    int year, month, day, hour, minute, second;
};
WallParts wall_parts(std::int64_t utc);

} // namespace tempiro
