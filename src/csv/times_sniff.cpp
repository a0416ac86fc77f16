#include "csv/times_sniff.h"

#include "base/values.h"
#include "csv/dialect.h"
#include "csv/times_rows.h"

namespace tempiro {

namespace {

std::string header_names(const std::vector<std::string>& header) {
    std::string out;
    for (const auto& h : header) {
        if (!out.empty()) out += ", ";
        out += h.empty() ? "(vide)" : h;
    }
    return out;
}

std::string_view field_or_empty(const std::vector<std::string>& fields, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return {};
    return fields[static_cast<size_t>(pos)];
}

} // namespace

bool is_headerless_line(const std::vector<std::string>& fields) {
    // No header holds a time and a temperature where the data would.
    const TimesColumns p = positional_times_columns();
    return parse_duration(field_or_empty(fields, p[TimesRole::Time]), 60) >= 0 &&
           parse_temperature(field_or_empty(fields, p[TimesRole::Temperature])).has_value();
}

TimesLayout sniff_times_text(std::string_view text) {
    TimesLayout layout;
    TimesLines lines(text);
    std::string_view first;
    if (!lines.next(first)) return layout;
    layout.blank = false;
    layout.separator = detect_separator(first, SeparatorRule::SemicolonOutnumbersCommas);
    const std::vector<std::string> fields = split_times_line(first, layout.separator);
    layout.headerless = is_headerless_line(fields);
    if (layout.headerless) {
        layout.columns = positional_times_columns();
        layout.data_start = lines.offset();
        layout.data_line = lines.number() - 1;
        return layout;
    }
    layout.columns = find_times_columns(fields);
    layout.data_start = lines.offset() + first.size() + 1;
    layout.data_line = lines.number();
    if (const TimesColumn* missing = missing_required_column(layout.columns))
        layout.failure = std::string("colonne ") + missing->missing +
                         " introuvable dans l'en-tête (" + header_names(fields) +
                         ") : aucune ligne n'est lue par position quand la première ligne est un "
                         "en-tête";
    return layout;
}

} // namespace tempiro
