// Reads every record of an arbitrary text: the reader must always advance,
// end, and give at least one field per record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "csv/dialect.h"

// A record may be blank, but it is never without fields, and a successful read always moves Pos.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool normalised : {false, true}) {
        // Both forms are read: the bytes as given, and the same text with its line ends
        // normalised.
        CsvReader r = make_csv_reader(normalised ? normalise_line_ends(text) : text);
        CsvRecord rec;
        std::size_t records = 0, last = r.Pos;
        while (read_csv_record(r, rec)) {
            if (rec.empty() || r.Pos <= last) std::abort();
            last = r.Pos;
            // Each record takes at least one position, so a text of 5 bytes may give 6 records at
            // the very most, the last one being slack.
            if (++records > r.Text.size() + 1) std::abort();
            (void)is_blank_record(rec);
            (void)is_empty_line_record(rec);
            for (const auto& f : rec) {
                (void)read_csv_number(f);
                (void)read_csv_integer(f);
                (void)fold_header(f);
            }
            (void)find_column(rec, "ordre|order|n");
            (void)field_at(rec, static_cast<int>(records % 4) - 1);
        }
        // The read that returns false must leave the record empty, not holding the fields of the
        // one before.
        if (!rec.empty()) std::abort();
    }
    return 0;
}
