#pragma once
// The process's time zone for the length of a test: instants are UTC, and
// what a person reads of them depends on the zone.
#include <ctime>
#include <glib.h>
#include <optional>
#include <string>

namespace tempiro::test {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* before = g_getenv("TZ")) before_ = before;
        g_setenv("TZ", zone, TRUE);
        tzset();
    }
    ~ScopedTimeZone() {
        if (before_)
            g_setenv("TZ", before_->c_str(), TRUE);
        else
            g_unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> before_;
};

} // namespace tempiro::test
