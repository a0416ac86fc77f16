#pragma once
// LC_NUMERIC set for the life of the guard and put back after it, so that a
// test can run the way GTK sets the real program under a French locale,
// where printf("%f") writes a decimal comma.
#include <clocale>
#include <string>

namespace tempiro::test {

class NumericLocale {
  public:
    explicit NumericLocale(const char* name) {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = previous ? previous : "C";
        active_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    // False when the locale is not installed (the guard then changes nothing).
    bool active() const { return active_; }

  private:
    std::string saved_;
    bool active_ = false;
};

} // namespace tempiro::test
