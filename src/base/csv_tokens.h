#pragma once
// The program's one CSV tokenizer: fields split at a separator, double
// quotes protecting separators (and line breaks, where records may span
// lines), "" inside quotes read as one quote. A quote opens or closes a
// quoted part anywhere in a field: ab"c;d"e is the one field abc;de. An
// unclosed quote runs to the end of the text. The text is UTF-8 and every
// byte the tokenizer acts on is ASCII, so it walks bytes; a byte order mark
// is the text decoder's business, not this one's.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

// What a line break does in the text given to read_csv_fields.
enum class CsvLineBreaks {
    // The caller has cut the text into lines (a format whose records never
    // span two lines): a CR or LF is content like any other byte.
    Content,
    // A line feed outside quotes ends the record and a CR there is dropped;
    // inside quotes both are content, so a field may span lines.
    EndRecord,
};

// Reads the record that starts at byte `pos` of `text` into `fields`
// (cleared first; at least one field, empty ones included) and returns
// where the next record starts: just after the line feed that ended this
// one, or text.size().
std::size_t read_csv_fields(std::string_view text, std::size_t pos, char separator,
                            CsvLineBreaks breaks, std::vector<std::string>& fields);

} // namespace tempiro
