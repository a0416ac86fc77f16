// Temperatures of arbitrary text, in °C and in a °F column: finite when
// read, read or refused alike in both columns, and the same whatever the
// spaces around the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto c = parse_temperature(text);
    const auto f = parse_temperature(text, true);
    if (c.has_value() != f.has_value()) std::abort();
    if (c && (!std::isfinite(*c) || !std::isfinite(*f))) std::abort();
    if (parse_temperature(" " + text + "  ").has_value() != c.has_value()) std::abort();
    if (c && plausible_bath_temperature(*c) != (*c >= 10 && *c <= 45)) std::abort();
    return 0;
}
