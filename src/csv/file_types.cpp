#include "csv/file_types.h"

#include <array>

#include "base/file_descriptor.h"
#include "base/text_file.h"
#include "csv/bath_rules_file.h"
#include "csv/dialect.h"
#include "csv/times_columns.h"
#include "csv/times_sniff.h"

namespace tempiro {

namespace {

constexpr std::size_t kPeekBytes = 2000;

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The text of the first record only: it ends at the first line break
// outside quotes. The type never depends on more, and a large file is not
// copied for it.
std::string_view first_record_text(std::string_view text) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            return text.substr(0, i);
    }
    return text;
}

} // namespace

FileType detect_file_type(std::string_view text) {
    CsvReader reader = make_csv_reader(normalise_line_ends(first_record_text(text)));
    CsvRecord header;
    if (!read_csv_record(reader, header)) return FileUnrecognised;
    bool sequence = false, coefficient = false, developer = false, film = false, time = false,
         temperature = false, product = false, rule = false;
    for (const auto& field : header) {
        const std::string h = fold_header(field);
        product = product || h == "produit";
        rule = rule || h == "regle";
        if (h == "suite") {
            sequence = true;
        } else if (starts_with(h, "temp_pct")) {
            coefficient = true;
        } else {
            // The times import's own header names, so that a file it reads
            // is never turned away here.
            const TimesRole role = times_header_role(field);
            developer = developer || role == TimesRole::Developer;
            film = film || role == TimesRole::Film;
            time = time || role == TimesRole::Time;
            // A film and a temperature make a times file whose time column
            // is missing: its import says so, rather than "not recognised".
            temperature = temperature || role == TimesRole::Temperature;
        }
    }
    if (sequence) return FileSequences;
    if (coefficient) return FileCoefficients;
    if (is_bath_rules_header(product, rule)) return FileBathRules;
    if (film && (developer || time || temperature)) return FileTimes;
    // A times file without header: its first line is already data.
    if (is_headerless_line(header)) return FileTimes;
    // A spreadsheet's title rows above a times header: the times reader
    // looks for its header in the first lines, and so does this.
    if (first_record_text(text).size() < text.size()) {
        const TimesLayout layout = sniff_times_text(normalise_line_ends(text));
        if (!layout.blank && layout.title_lines > 0) return FileTimes;
    }
    return FileUnrecognised;
}

FileType peek_file_type(const std::string& path) {
    const FdOwned file = open_regular_file(path);
    if (!file) return FileUnrecognised;
    std::array<char, kPeekBytes> buffer;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = read_some(file.get(), buffer.data() + got, buffer.size() - got);
        if (n < 0) return FileUnrecognised;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    std::string_view bytes(buffer.data(), got);
    // The cut may split the last UTF-8 character; without it the start
    // decodes as what it is, rather than as Latin-1. The decoding also
    // takes UTF-16LE and Latin-1 headers, so that such files keep their pass.
    if (got == buffer.size() && !starts_with(bytes, "\xFF\xFE") &&
        !starts_with(bytes, "\xFE\xFF") && !passes_utf8_check(bytes)) {
        for (std::size_t drop = 1; drop <= 3; ++drop) {
            if (passes_utf8_check(bytes.substr(0, got - drop))) {
                bytes = bytes.substr(0, got - drop);
                break;
            }
        }
    }
    std::string text = decode_text(bytes);
    if (starts_with(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    return detect_file_type(text);
}

int import_pass(FileType type) {
    return type == FileTimes ? 0 : type == FileCoefficients ? 1 : 2;
}

} // namespace tempiro
