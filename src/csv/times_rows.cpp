#include "csv/times_rows.h"

#include "base/csv_tokens.h"
#include "base/values.h"

namespace tempiro {

namespace {

std::string_view field_or_empty(const std::vector<std::string>& fields, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size()) return {};
    return fields[static_cast<size_t>(pos)];
}

} // namespace

void split_times_line(std::string_view line, char separator, std::vector<std::string>& fields) {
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

bool TimesLines::next(std::string_view& line) {
    while (next_ <= text_.size()) {
        size_t end = text_.find('\n', next_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(next_, end - next_);
        offset_ = next_;
        ++number_;
        next_ = end + 1;
        if (!trim(line).empty()) return true;
    }
    return false;
}

RowFate read_times_row(const std::vector<std::string>& fields, const TimesColumns& columns,
                       TimesRow& row, std::string& why) {
    auto field = [&](TimesRole role) { return field_or_empty(fields, columns[role]); };
    row.film = field(TimesRole::Film);
    row.dilution = field(TimesRole::Dilution);
    row.iso = field(TimesRole::Iso);
    row.developer = field(TimesRole::Developer);
    row.source.reset();
    if (columns[TimesRole::Source] >= 0) row.source = field(TimesRole::Source);
    row.time_text = field(TimesRole::Time);
    row.temperature_text = field(TimesRole::Temperature);
    row.seconds = parse_duration(row.time_text, columns.time_unit);
    row.temperature = parse_temperature(row.temperature_text, columns.fahrenheit);

    // The texts are copied only for a reason, never for a readable line.
    const auto time_text = [&] { return std::string(row.time_text); };
    const auto temp_text = [&] { return std::string(row.temperature_text); };
    if (!row.film.empty() && row.seconds == 0 && row.temperature) {
        why = "temps nul (" + time_text() + ")";
        return RowFate::ZeroTime;
    }
    if (row.film.empty())
        why = "film manquant";
    else if (row.time_text.empty())
        why = "temps manquant";
    else if (row.seconds < 0)
        why = "temps illisible (" + time_text() + ")";
    else if (row.seconds == 0)
        why = "temps nul (" + time_text() + ")";
    else if (!plausible_development_time(row.seconds))
        why = "temps hors limites (" + time_text() + ", " + kDevelopmentTimeRange + ")";
    else if (row.temperature_text.empty())
        why = "température manquante";
    else if (!row.temperature)
        why = "température illisible (" + temp_text() + ")";
    else if (!plausible_bath_temperature(*row.temperature))
        why = "température hors limites (" + temp_text() +
              (columns.fahrenheit ? " °F = " + format_temperature(*row.temperature) + " °C" : "") +
              ", " + kBathRange + ")";
    else
        return RowFate::Readable;
    return RowFate::Refused;
}

} // namespace tempiro
