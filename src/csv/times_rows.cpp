/*
 * Cuts the text of a times file into records, a record into trimmed fields, and reads the fields
 * as a film, seconds and °C, or gives a French reason for refusing them. TimesLines::next finds
 * each record through record_end and keeps the line numbers in step with the file. record_refusal
 * judges the raw record, split_times_line cuts it, and read_times_row reads the cells by column. A
 * TimesRow only views the strings of the fields vector, so it must be used up before that vector
 * takes the next line.
 */
#include "csv/times_rows.h"

#include <algorithm>
#include <cstdio>

#include "base/csv_tokens.h"
#include "base/ui_numbers.h"
#include "base/values.h"
#include "csv/dialect.h"

namespace tempiro {

namespace {

// A negative position stands for a column the file lacks, and a line may hold fewer cells than its
// header. Both read as an empty cell.
std::string_view field_or_empty(const std::vector<std::string>& fields, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return {};
    return fields[static_cast<size_t>(pos)];
}

} // namespace

void split_times_line(std::string_view line, char separator, std::vector<std::string>& fields) {
    // The record is already cut, so a line break still in it belongs to a quoted field and is kept
    // as content.
    read_csv_fields(line, 0, separator, CsvLineBreaks::Content, fields);
    for (std::string& field : fields) {
        // U+00A0 (C2 A0) becomes a plain space before trimming.
        size_t pos = 0;
        while ((pos = field.find("\xC2\xA0", pos)) != std::string::npos)
            field.replace(pos, 2, " ");
        // In place: a 100 000-line file keeps its field buffers from line
        // to line.
        trim_in_place(field);
    }
}

std::vector<std::string> split_times_line(std::string_view line, char separator) {
    std::vector<std::string> out;
    split_times_line(line, separator, out);
    return out;
}

// `line_end` is the first line feed from `from`, or the end of the text. It is also the answer
// whenever the quotes make no sense as a field over several lines; next() then gives the following
// lines as records of their own. With "HP5, a line feed, then Plus";8;20, line_end is 4, the quote
// closes at 9 before a separator, and the record ends at 15.
std::size_t TimesLines::record_end(std::size_t from, std::size_t line_end) const {
    // Most lines hold no quote at all.
    if (separator_ == 0 ||
        std::string_view(text_.data() + from, line_end - from).find('"') == std::string_view::npos)
        return line_end;
    // at_start holds while only spaces have followed the last separator. opened_at_start keeps its
    // value for the quote now open, since only such a quote may run over lines.
    bool quoted = false, opened_at_start = false, at_start = true;
    // Counts the quoted line breaks of the whole record, not of one field: the 50th gives up, so a
    // record spans at most 50 lines.
    int lines = 0;
    // Tested only at a line break, so a record can still come out longer than this; record_refusal
    // then turns it down.
    const size_t limit = std::min(text_.size(), from + kLongestTimesLine);
    for (size_t i = from; i < text_.size(); ++i) {
        const char c = text_[i];
        if (!quoted) {
            if (c == '\n') return i;
            if (c == separator_) {
                at_start = true;
            } else if (c == '"') {
                quoted = true;
                opened_at_start = at_start;
            } else if (c != ' ') {
                at_start = false;
            }
            continue;
        }
        if (c == '"') {
            // A doubled quote is text and closes nothing, so both bytes are passed at once.
            if (i + 1 < text_.size() && text_[i + 1] == '"') {
                ++i;
                continue;
            }
            quoted = false;
            at_start = false;
            if (lines > 0) {
                // A field that ran over lines ends its field where it closes;
                // anything else there means its quote was a stray one.
                size_t k = i + 1;
                while (k < text_.size() && text_[k] == ' ')
                    ++k;
                if (k < text_.size() && text_[k] != separator_ && text_[k] != '\n') return line_end;
            }
        } else if (c == '\n') {
            // A quote in the middle of a field is no field's opening: the
            // line ends as written. A field's own runs on, so far.
            if (!opened_at_start || ++lines >= kMostLinesInARecord || i >= limit) return line_end;
        }
    }
    // A quote still open at the end of the text: the line alone.
    return quoted ? line_end : text_.size();
}

bool TimesLines::next(std::string_view& line) {
    // After a final line feed next_ equals the size: one empty line is read and skipped as blank,
    // then end + 1 passes the size and stops the loop.
    while (next_ <= text_.size()) {
        size_t end = text_.find('\n', next_);
        if (end == std::string_view::npos) end = text_.size();
        end = record_end(next_, end);
        line = text_.substr(next_, end - next_);
        offset_ = next_;
        number_ += 1 + lines_ahead_;
        lines_ahead_ = static_cast<std::int64_t>(std::count(line.begin(), line.end(), '\n'));
        next_ = end + 1;
        if (!trim(line).empty()) return true;
    }
    return false;
}

namespace {

std::string code_point(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", value);
    return buf;
}

// Skips the continuation bytes of UTF-8, so "é", two bytes, counts as one.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string thousands(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 65536 the space falls at i = 2, where three digits are left: 65 536.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += "\xE2\x80\xAF"; // narrow no-break space
        out += digits[i];
    }
    return out;
}

} // namespace

std::string record_refusal(std::string_view r) {
    // Asked first, so an overlong record is refused without a scan.
    if (r.size() > kLongestTimesLine)
        return "ligne trop longue (" + thousands(r.size()) + " octets ; " +
               thousands(kLongestTimesLine) + " au plus)";
    for (size_t i = 0; i < r.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(r[i]);
        if (c == 0) return "caractère nul (U+0000) dans la ligne";
        // A line feed passes because a quoted field may hold one; a carriage return is refused
        // like the other controls.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            return "caractère de contrôle (" + code_point(c) + ") dans la ligne";
        // C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < r.size() && static_cast<unsigned char>(r[i + 1]) < 0xA0)
            return "caractère de contrôle (" + code_point(static_cast<unsigned char>(r[i + 1])) +
                   ") dans la ligne";
        // substr stops at the end of the record, so a sequence cut short there simply compares
        // unequal.
        if (c == 0xEF && r.substr(i, 3) == "\xEF\xBF\xBD")
            return "octets illisibles dans la ligne (le fichier est lu en UTF-8, cette ligne "
                   "n'en est pas)";
        // A file read whole has lost these already (read_text_file_checked);
        // one left in a text would hide inside a name.
        if (c == 0xEF && r.substr(i, 3) == "\xEF\xBB\xBF")
            return "marque d'ordre des octets (BOM) dans la ligne";
    }
    return {};
}

RowFate read_times_row(const std::vector<std::string>& fields, const TimesColumns& columns,
                       TimesRow& row, std::string& why) {
    auto field = [&](TimesRole role) {
        return without_formula_guard(field_or_empty(fields, columns[role]));
    };
    row.film = field(TimesRole::Film);
    row.dilution = field(TimesRole::Dilution);
    row.iso = field(TimesRole::Iso);
    row.developer = field(TimesRole::Developer);
    row.source.reset();
    // An empty cell under a Source column gives an empty view, no such column gives nothing; the
    // two stay distinct.
    if (columns[TimesRole::Source] >= 0) row.source = field(TimesRole::Source);
    const std::pair<std::string_view, std::pair<const char*, std::size_t>> lengths[] = {
        {row.film, {"nom du film trop long", kLongestName}},
        {row.developer, {"nom du révélateur trop long", kLongestName}},
        {row.dilution, {"dilution trop longue", kLongestShortText}},
        {row.iso, {"ISO trop long", kLongestShortText}},
        {row.source.value_or(std::string_view()), {"source trop longue", kLongestSource}},
    };
    // A text never has more characters than bytes, so the count runs only when the size is over:
    // 200 "é" are 400 bytes, yet pass the limit of 300. On this refusal the time and temperature
    // of `row` are not yet written, and a reused row keeps its earlier ones.
    for (const auto& [text, what] : lengths)
        if (text.size() > what.second && characters(text) > what.second) {
            why = std::string(what.first) + " (" + thousands(characters(text)) + " caractères ; " +
                  std::to_string(what.second) + " au plus)";
            return RowFate::Refused;
        }
    row.time_text = field(TimesRole::Time);
    row.temperature_text = field(TimesRole::Temperature);
    row.seconds = parse_duration(row.time_text, columns.time_unit);
    // Held in °C whatever the column's unit, so that one range serves both: 68 °F becomes 20.
    row.temperature = parse_temperature(row.temperature_text, columns.fahrenheit);

    // The texts are copied only for a reason, never for a readable line.
    const auto time_text = [&] { return std::string(row.time_text); };
    const auto temp_text = [&] { return std::string(row.temperature_text); };
    // The temperature need only be readable here, not plausible: a time of 0 at 90 °C is still
    // ZeroTime.
    if (!row.film.empty() && row.seconds == 0 && row.temperature) {
        why = "temps nul (" + time_text() + ")";
        return RowFate::ZeroTime;
    }
    // The first reason met is the only one given, and a missing text is asked about before an
    // unreadable one. A time of 0 gets this far only when the temperature could not be read, and
    // is then Refused. `why` is left untouched for a readable line.
    if (row.film.empty())
        why = "film manquant";
    else if (row.time_text.empty())
        why = "temps manquant";
    else if (row.seconds < 0) {
        const std::string more = duration_refusal(row.time_text, columns.time_unit);
        why = "temps illisible (" + time_text() + (more.empty() ? "" : " : " + more) + ")";
    } else if (row.seconds == 0)
        why = "temps nul (" + time_text() + ")";
    else if (!plausible_development_time(row.seconds))
        why = "temps hors limites (" + time_text() + ", " + kDevelopmentTimeRange + ")";
    else if (row.temperature_text.empty())
        why = "température manquante";
    else if (!row.temperature)
        why = "température illisible (" + temp_text() + ")";
    else if (!plausible_bath_temperature(*row.temperature))
        why =
            "température hors limites (" + temp_text() +
            (columns.fahrenheit ? " °F = " + format_temperature_ui(*row.temperature) + " °C" : "") +
            ", " + kBathRange + ")";
    else
        return RowFate::Readable;
    return RowFate::Refused;
}

} // namespace tempiro
