/*
 * Works out the layout of a times file before its data are read: the separator, the column of each
 * value and the place where the data start. sniff_times_text first asks whether the first line
 * that is not blank is already data, read by position. If not, it tries a limited number of lines
 * and takes the first that names every required column as the header; failing that, the line
 * naming the most columns words the refusal. data_start and data_line belong together, as the
 * `start` and `before` of a TimesLines that goes on from there.
 */
#include "csv/times_sniff.h"

#include "base/values.h"
#include "csv/dialect.h"
#include "csv/times_rows.h"

namespace tempiro {

namespace {

// The header as a refusal quotes it: each field cut at 40 characters, the
// whole at 200, control characters shown as "?", so that a file of random
// bytes gives a message a person can read.
std::string header_names(const std::vector<std::string>& header) {
    constexpr size_t kField = 40, kWhole = 200;
    auto cut = [](std::string_view s, size_t most) {
        std::string out;
        size_t chars = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // Counts at the first byte of a character, so the cut never falls inside one.
            if ((c & 0xC0) != 0x80 && ++chars > most) return out + "…";
            out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        }
        return out;
    };
    std::string out;
    for (const auto& h : header) {
        if (!out.empty()) out += ", ";
        out += h.empty() ? "(vide)" : cut(h, kField);
    }
    return cut(out, kWhole);
}

std::string_view field_or_empty(const std::vector<std::string>& fields, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return {};
    return fields[static_cast<size_t>(pos)];
}

} // namespace

bool is_headerless_line(const std::vector<std::string>& fields) {
    // No header holds a time and a temperature where the data would.
    const TimesColumns p = positional_times_columns();
    // A time of 0 counts as a time, so a file whose first line has a zero time is still seen as
    // data.
    return parse_duration(field_or_empty(fields, p[TimesRole::Time]), 60) >= 0 &&
           parse_temperature(field_or_empty(fields, p[TimesRole::Temperature])).has_value();
}

namespace {

// Columns listed in `formats` weigh as much as those with a role of their own.
int roles_found(const TimesColumns& c) {
    int n = static_cast<int>(c.formats.size());
    for (int at : c.at)
        if (at >= 0) ++n;
    return n;
}

} // namespace

TimesLayout sniff_times_text(std::string_view text) {
    TimesLayout layout;
    // No separator is known yet, so each line is a record by itself, even with an open quote.
    TimesLines lines(text);
    std::string_view first;
    if (!lines.next(first)) return layout;
    layout.blank = false;
    layout.separator = detect_separator(first, SeparatorRule::SemicolonOutnumbersCommas);
    std::vector<std::string> fields = split_times_line(first, layout.separator);
    layout.headerless = is_headerless_line(fields);
    if (layout.headerless) {
        layout.columns = positional_times_columns();
        layout.data_start = lines.offset();
        layout.data_line = lines.number() - 1;
        return layout;
    }
    // The line that names the most columns says what is missing when no
    // line is a whole header.
    std::vector<std::string> best_fields = fields;
    char best_separator = layout.separator;
    // Below any count, so the first line is always kept, even when it names no column.
    int best_roles = -1;
    std::string_view line = first;
    for (int k = 0; k < kHeaderSearchLines; ++k) {
        if (k > 0) {
            if (!lines.next(line)) break;
            // Detected anew for each line, as a title above the header may hold other punctuation.
            layout.separator = detect_separator(line, SeparatorRule::SemicolonOutnumbersCommas);
            fields = split_times_line(line, layout.separator);
        }
        TimesColumns columns = find_times_columns(fields);
        if (!missing_required_column(columns)) {
            layout.header_line = lines.number();
            layout.title_lines = k;
            // When the header ends the text without a line feed, this is one past the size, and
            // TimesLines::next gives no line.
            layout.data_start = lines.offset() + line.size() + 1;
            layout.data_line = lines.number();
            // A column named twice stops the search at this header. The message is built before
            // `columns` is moved away.
            if (!columns.conflict.empty())
                layout.failure =
                    columns.conflict +
                    " : le fichier n'est pas lu, pour ne pas prendre l'une pour l'autre";
            layout.columns = std::move(columns);
            return layout;
        }
        const int found = roles_found(columns);
        // A tie keeps the earlier line.
        if (found > best_roles) {
            best_roles = found;
            best_fields = fields;
            best_separator = layout.separator;
            layout.columns = std::move(columns);
            layout.data_start = lines.offset() + line.size() + 1;
            layout.data_line = lines.number();
            layout.header_line = lines.number();
        }
    }
    // The loop left the separator of the last line tried; the one that goes with the kept columns
    // is put back.
    layout.separator = best_separator;
    const TimesColumn* missing = missing_required_column(layout.columns);
    layout.failure = std::string("colonne ") + (missing ? missing->missing : "du film") +
                     " introuvable dans l'en-tête (" + header_names(best_fields) +
                     ") : aucune ligne n'est lue par position quand la première ligne est un "
                     "en-tête";
    return layout;
}

} // namespace tempiro
