#pragma once
// The CSV dialect of the program's typed files: separator detection, a
// record reader that honours quotes across line breaks, the two blank-record
// rules, header matching by alias lists and the lenient number readers.
// The text is UTF-8; every character the reader acts on is ASCII, so it
// walks bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

using CsvRecord = std::vector<std::string>;

// One pass over a decoded text. Pos counts from 1 and points at the next
// byte to read.
struct CsvReader {
    std::string Text;
    std::size_t Pos = 1;
    char Sep = ',';
};

// What read_csv_number gives for a field without any digit.
inline constexpr double kMissingNumber = -999999999.0;

// Every CR LF, then every remaining CR, becomes LF.
std::string normalise_line_ends(std::string_view text);
// How a tie on the first line is settled. The two rules are those the
// files in circulation were written for, and each reader keeps its own.
enum class SeparatorRule {
    // The typed files: ";" as soon as the first line holds one and no fewer
    // than either other, so ";" wins every tie it takes part in.
    SemicolonWinsTies,
    // The times files: ";" only when it outnumbers the commas (the TABs do
    // not count against it), so "Film;Dilution,ISO" is read on commas.
    SemicolonOutnumbersCommas,
};
// The separator of the text's first line (up to the first LF): ";" as the
// rule says; else TAB when it holds more TABs than commas; else ",".
char detect_separator(std::string_view text, SeparatorRule rule = SeparatorRule::SemicolonWinsTies);
// A reader over text with the separator of its first line.
CsvReader make_csv_reader(std::string text);
// Reads the next record (at least one field); false at the end of the text.
// A quoted field may span lines; an unclosed quote runs to the end.
bool read_csv_record(CsvReader& reader, CsvRecord& record);
// Every field empty once spaces are trimmed (the typed imports' rule).
bool is_blank_record(const CsvRecord& record);
// Exactly one field that trims to empty (the table import's narrower rule:
// a line of bare separators is data there).
bool is_empty_line_record(const CsvRecord& record);

// Trimmed of spaces, lower-cased, French accents removed.
std::string fold_header(std::string_view text);
// Position of the first header field whose folded text is one of the names
// of the "|"-separated alias list, or -1.
int find_column(const CsvRecord& header, std::string_view aliases);
// The record as a line of the file shows it, fields joined by the separator
// (for the reports that quote a refused line).
std::string record_text(const CsvRecord& record, char separator);
// The field, or an empty text for -1 or a position beyond the record.
std::string field_at(const CsvRecord& record, int position);
// Digits, "." and "," (as "."), and a minus sign before anything else; read
// as strtod reads it. kMissingNumber when the field has no digit.
double read_csv_number(std::string_view field);
// The leading whole number after spaces, optional sign; 0 without digits.
std::int64_t read_csv_integer(std::string_view field);

// A text a spreadsheet would take for a formula ("=", "+", "-", "@", a tab
// or a carriage return first) is written behind an apostrophe, and so is
// one that starts with an apostrophe before such a character; reading one
// back takes that apostrophe off. Each undoes the other exactly, so the
// program's own files come back as they were written.
bool needs_formula_guard(std::string_view value);
std::string_view without_formula_guard(std::string_view field);

} // namespace tempiro
