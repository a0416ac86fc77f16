// Durations of arbitrary text in both default units, the signed offset and
// the formatters over what they give. What reads is read the same whatever
// the letter case and the spaces around it, and what the program writes
// reads back as the same seconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values.h"
#include "csv/csv_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int unit : {1, 60}) {
        std::int64_t d = parse_duration(text, unit);
        if (d < -1) std::abort();
        if (format_duration(d).empty()) std::abort();
        // Far below what twelve digits of hours could make.
        if (d > 4000000000000000) std::abort();
        if (parse_duration(upper, unit) != d) std::abort();
        if (parse_duration("  " + text + " ", unit) != d) std::abort();
        // A duration has a digit, or a half or a quarter ("½ min"); a refused
        // text stays refused with a sign.
        if (d >= 0 && text.find_first_of("0123456789") == std::string::npos &&
            text.find("\xC2\xBD") == std::string::npos &&
            text.find("\xC2\xBC") == std::string::npos &&
            text.find("\xC2\xBE") == std::string::npos)
            std::abort();
        if (d >= 0 && parse_duration("-" + text, unit) != -1) std::abort();
        // What the CSV writer and the display put out reads back as the same seconds.
        if (d >= 0 && d < 1000000000) {
            if (parse_duration(format_csv_duration(d), 60) != d) std::abort();
            if (parse_duration(format_duration(d), unit) != d) std::abort();
        }
    }
    if (auto offset = parse_signed_offset(text)) {
        const std::int64_t d = parse_duration(text, 1);
        // Without a sign the offset is the duration itself.
        if (!text.empty() && text.find_first_of("+-") == std::string::npos && d >= 0 &&
            *offset != d)
            std::abort();
    }
    return 0;
}
