#pragma once
// The program's wall time: the local calendar time read as if it were UTC,
// whole seconds since 1970. Stored dates, file stamps and the memo all use it.
#include <cstdint>

namespace tempiro {

// Now, on the local calendar (localtime_r + timegm).
std::int64_t local_wall_now();

// Local calendar time of a wall value, for formatting ("%Y%m%d_%H%M%S" ...).
// The value is already local, so it is broken down without any time zone.
struct WallParts {
    int year, month, day, hour, minute, second;
};
WallParts wall_parts(std::int64_t wall);

} // namespace tempiro
