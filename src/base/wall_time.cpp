/*
 * Turns the present moment into local calendar seconds, and such seconds back into calendar
 * fields.
 */
#include "base/wall_time.h"

#include <ctime>

namespace tempiro {

std::int64_t local_wall_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm applies no zone, so 14:00 local stays 14:00.
    return static_cast<std::int64_t>(timegm(&local));
}

WallParts wall_parts(std::int64_t wall) {
    std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace tempiro
