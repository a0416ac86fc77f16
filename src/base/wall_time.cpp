/*
 * Reads the system clock as whole UTC seconds and splits such an instant into local calendar
 * fields, undoing tm's offsets.
 */
#include "base/wall_time.h"

#include <ctime>

namespace tempiro {

std::int64_t utc_now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

WallParts wall_parts(std::int64_t utc) {
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace tempiro
