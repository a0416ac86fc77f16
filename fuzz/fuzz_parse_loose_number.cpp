// Loose numbers of arbitrary text, and the formatters over what they give.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto v = parse_loose_number(text);
    if (v) {
        if (std::isnan(*v)) std::abort();
        (void)format_fixed(*v, 2);
        (void)format_trimmed(*v, 2);
        (void)format_temperature(*v);
        // Plain numbers written by the program read back the same.
        if (std::isfinite(*v) && std::fabs(*v) < 1e12) {
            auto back = parse_loose_number(format_fixed(*v, 6));
            if (!back || std::fabs(*back - *v) > 1e-6 * (1 + std::fabs(*v))) std::abort();
        }
    }
    if (read_number_field(text, 7.0) != (v ? *v : 7.0) && !(v && std::isnan(*v))) std::abort();
    return 0;
}
