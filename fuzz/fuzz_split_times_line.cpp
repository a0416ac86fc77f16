// Splits an arbitrary line with each separator and reads its fields the way
// the times import does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values.h"
#include "csv/dialect.h"
#include "csv/times_columns.h"
#include "csv/times_rows.h"
#include "csv/times_sniff.h"

// Treats the input as one line, cuts it with semicolon, comma, tab and whatever detect_separator
// picks, and aborts when the fields, the column positions found in them or the time unit leave
// their bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string line(reinterpret_cast<const char*>(data), size);
    for (char sep :
         {';', ',', '\t', detect_separator(line, SeparatorRule::SemicolonOutnumbersCommas)}) {
        auto fields = split_times_line(line, sep);
        std::size_t separators = 0;
        for (char c : line)
            if (c == sep) ++separators;
        // An upper bound, not an equality: "a;b;c" holds two separators, so four fields abort
        // while two pass.
        if (fields.empty() || fields.size() > separators + 1) std::abort();
        for (const auto& f : fields) {
            if (f.find("\xC2\xA0") != std::string::npos) std::abort();
            if (!f.empty() && (f.front() == ' ' || f.back() == ' ')) std::abort();
            if (parse_duration(f, 60) < -1) std::abort();
            (void)parse_loose_number(f);
        }
        TimesColumns c = find_times_columns(fields);
        const int n = static_cast<int>(fields.size());
        // -1 is accepted beside the real indexes 0 to n - 1, so users of `at` must test for it
        // before indexing.
        for (int pos : c.at)
            if (pos < -1 || pos >= n) std::abort();
        if (c.time_unit != 1 && c.time_unit != 60) std::abort();
        (void)is_headerless_line(fields);
    }
    return 0;
}
