/*
 * Reads CSV text leniently, from raw bytes to fields, columns and numbers. A caller normalises the
 * line ends first, since the separator is judged on the text up to the first LF; the reader then
 * keeps that separator and a position from one record to the next. Header fields are folded before
 * they are matched, so case and accents do not matter. Number readers return a value for whatever
 * they are given, and the formula guard has a writing half and a reading half that must change
 * together.
 */
#include "csv/dialect.h"

#include <utility>

#include "base/csv_tokens.h"
#include "base/text_fold.h"
#include "base/values.h"

namespace tempiro {

std::string normalise_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += '\n';
            // The LF of a CR LF pair is skipped, as the CR has already given one: "a\r\nb\rc"
            // becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

char detect_separator(std::string_view text, SeparatorRule rule) {
    const std::string_view first = text.substr(0, text.find('\n'));
    size_t s = 0, c = 0, t = 0;
    for (char ch : first) {
        if (ch == ';') ++s;
        if (ch == ',') ++c;
        if (ch == '\t') ++t;
    }
    const bool semicolon =
        rule == SeparatorRule::SemicolonWinsTies ? s >= 1 && s >= c && s >= t : s > c;
    if (semicolon) return ';';
    if (t > c) return '\t';
    return ',';
}

CsvReader make_csv_reader(std::string text) {
    CsvReader r;
    // Must come before the move on the next line, which takes the text away.
    r.Sep = detect_separator(text);
    r.Text = std::move(text);
    r.Pos = 1;
    return r;
}

bool read_csv_record(CsvReader& r, CsvRecord& record) {
    // Pos is unsigned, so a 0 would wrap to a huge index in the subtraction below.
    if (r.Pos < 1) r.Pos = 1;
    const std::size_t start = r.Pos - 1; // 0-based index of the next byte
    if (start >= r.Text.size()) {
        record.clear();
        return false;
    }
    r.Pos = read_csv_fields(r.Text, start, r.Sep, CsvLineBreaks::EndRecord, record) + 1;
    return true;
}

namespace {
bool trims_to_empty(std::string_view field) {
    for (char c : field)
        if (c != ' ') return false;
    return true;
}
} // namespace

bool is_blank_record(const CsvRecord& record) {
    for (const auto& f : record)
        if (!trims_to_empty(f)) return false;
    return true;
}

bool is_empty_line_record(const CsvRecord& record) {
    return record.size() == 1 && trims_to_empty(record[0]);
}

std::string fold_header(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return fold_text(text.substr(b, e - b));
}

// The order of the header decides, not that of the aliases: with header "b;a" and aliases "a|b"
// the result is 0. Only the header is folded here, so aliases must be given in lower case, without
// accents or outer spaces.
int find_column(const CsvRecord& header, std::string_view aliases) {
    std::vector<std::string_view> names;
    size_t start = 0;
    while (true) {
        size_t bar = aliases.find('|', start);
        names.push_back(aliases.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string folded = fold_header(header[i]);
        for (auto name : names)
            if (folded == name) return static_cast<int>(i);
    }
    return -1;
}

std::string record_text(const CsvRecord& record, char separator) {
    std::string out;
    for (size_t i = 0; i < record.size(); ++i) {
        if (i > 0) out += separator;
        out += record[i];
    }
    // A line long enough to fill a screen is cut at a character.
    constexpr size_t kLongest = 100;
    if (out.size() > kLongest) {
        size_t cut = kLongest;
        // out[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves
        // back, so a two-byte character at bytes 99 and 100 is left out whole and 99 bytes remain.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "…";
    }
    return out;
}

std::string field_at(const CsvRecord& record, int position) {
    if (position < 0 || static_cast<size_t>(position) >= record.size()) return {};
    return record[static_cast<size_t>(position)];
}

double read_csv_number(std::string_view field) {
    std::string number;
    bool digit = false;
    for (char c : field) {
        if (c >= '0' && c <= '9') {
            number += c;
            digit = true;
        } else if (c == '.' || c == ',') {
            // A decimal comma becomes a point, and other characters such as spaces or units are
            // skipped: "-5,5 C" gives -5.5.
            number += '.';
        } else if (c == '-' && number.empty()) {
            number += '-';
        }
    }
    if (!digit) return kMissingNumber;
    auto v = leading_decimal(number);
    // "-.": digits further on but none where strtod stops; it reads 0.
    return v ? *v : 0.0;
}

bool needs_formula_guard(std::string_view v) {
    if (v.empty()) return false;
    const auto active = [](char c) {
        return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
    };
    if (active(v[0])) return true;
    // A value already starting with two apostrophes needs a guard as well. Left bare, "''=a" would
    // lose its first apostrophe on reading and come back as "'=a".
    return v[0] == '\'' && v.size() > 1 && (active(v[1]) || v[1] == '\'');
}

std::string_view without_formula_guard(std::string_view field) {
    // The apostrophe goes only if the rest would have been guarded on writing: "'=a" becomes "=a",
    // while "'abc" keeps its own.
    if (field.size() > 1 && field[0] == '\'' && needs_formula_guard(field.substr(1)))
        return field.substr(1);
    return field;
}

std::int64_t read_csv_integer(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    std::int64_t v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        // Tested before multiplying, so that v * 10 + 9 always fits in 64 bits; the remaining
        // digits are ignored.
        if (v > (INT64_MAX - 9) / 10) break; // absurdly long: keep what fits
        v = v * 10 + (field[i] - '0');
    }
    return negative ? -v : v;
}

} // namespace tempiro
