// Durations of arbitrary text in both default units, the signed offset and
// the formatters over what they give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "csv/csv_writer.h"
#include "knowledge/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int unit : {1, 60}) {
        std::int64_t d = parse_duration(text, unit);
        if (d < -1) std::abort();
        if (format_duration(d).empty()) std::abort();
        // What the CSV writer puts out reads back as the same seconds.
        if (d >= 0 && d < 1000000000 && parse_duration(format_csv_duration(d), 60) != d)
            std::abort();
    }
    (void)parse_signed_offset(text);
    return 0;
}
