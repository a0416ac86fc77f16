/*
 * Cuts one CSV record into fields in a single pass over the bytes, with a quoted flag deciding
 * whether a separator or line break counts as content. The caller feeds the returned position back
 * in to get the next record.
 */
#include "base/csv_tokens.h"

namespace tempiro {

std::size_t read_csv_fields(std::string_view text, std::size_t pos, char separator,
                            CsvLineBreaks breaks, std::vector<std::string>& fields) {
    // The strings already in `fields` are written over, not freed: a reader
    // that passes the same vector for every line allocates almost nothing.
    std::size_t count = 0;
    auto next_field = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return f;
    };
    const bool lines_end_records = breaks == CsvLineBreaks::EndRecord;
    const std::size_t n = text.size();
    std::size_t i = pos;
    std::string* field = &next_field();
    bool quoted = false;
    while (i < n) {
        const char c = text[i++];
        if (quoted) {
            if (c != '"') {
                *field += c;
            } else if (i < n && text[i] == '"') {
                *field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            // Fetched anew for each field: emplace_back may move the strings and leave the old
            // pointer dangling.
            field = &next_field();
        } else if (lines_end_records && c == '\n') {
            // i is already past the line feed, so it is where the next record starts.
            break;
        } else if (!lines_end_records || c != '\r') {
            *field += c;
        }
    }
    // Drops strings left over from a longer earlier record.
    fields.resize(count);
    return i;
}

} // namespace tempiro
