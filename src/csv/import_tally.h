#pragma once
// The counts of one import run over several typed CSV files, shared by the
// start-up import, the re-import and the folder import.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

// What one file of an import run gave, for the report that names it.
struct FileReport {
    std::string Name;               // the file's name, with extension
    bool Failed = false;            // not imported at all
    std::string Outcome;            // one line: the counts, or why it failed
    std::vector<std::string> Lines; // refused lines and other messages, in order
    std::int64_t HiddenLines = 0;   // beyond those kept in Lines
    bool Open = false;              // add_tally_error writes here
};

struct ImportTally {
    std::int64_t Files = 0;          // files handed to import_typed_file
    std::int64_t TimesAdded = 0;     // development-time lines added
    std::int64_t TimesUpdated = 0;   // lines whose duration changed
    std::int64_t TimesUnchanged = 0; // lines already stored with the same duration
    std::int64_t TimesIgnored = 0;   // lines not stored (unreadable film, time, temperature)
    std::int64_t TimesZero = 0;      // lines with a zero time, not stored
    std::int64_t TimesKept = 0;      // lines left alone: the user typed or changed them
    std::int64_t CoeffUpdated = 0;   // developers whose coefficients were written
    std::int64_t CoeffKept = 0;      // developers left alone: the user changed them
    std::int64_t SeqAdded = 0;
    std::int64_t SeqUpdated = 0;
    std::int64_t SeqUnchanged = 0;
    std::int64_t SeqKept = 0;             // sequences left alone: the user changed them
    std::int64_t FilesFailed = 0;         // empty, unreadable, unrecognised, missing columns
    std::string Errors;                   // message lines, each ended by LF, at most 12
    std::int64_t TimesDuplicate = 0;      // lines repeating an earlier line of their file
    std::vector<FileReport> Reports = {}; // one per file handed to import_typed_file
};

// Lines kept per file in its report; the counts go on beyond them.
inline constexpr std::size_t kReportLinesPerFile = 200;

// Message lines kept in Errors; the counts go on beyond them.
inline constexpr int kTallyErrorLines = 12;

// Appends the line and a LF while Errors holds fewer than 12 line feeds;
// also to the report of the file being imported, if any.
void add_tally_error(ImportTally& tally, std::string_view line);
// A refused line: the message goes to Errors as it is, and to the current
// file's report with the line's text after it.
void add_refused_line(ImportTally& tally, std::string_view message, std::string_view text);
// A line of the current file's report only.
void add_file_report_line(ImportTally& tally, std::string line);

// The multi-line report of an import run.
std::string tally_summary(const ImportTally& tally);
// Each file of the run with its outcome, then its refused lines.
std::string import_report_text(const ImportTally& tally);

} // namespace tempiro
