/*
 * Collects the messages of an import run and turns its counts into the French text shown to the
 * user. A message can go to two places: the short list in Errors, limited for the whole run, and
 * the report of the file being imported, limited per file. The summary prints the file reports
 * when there are some and falls back on Errors otherwise.
 */
#include "csv/import_tally.h"

#include <algorithm>

namespace tempiro {

namespace {

std::string decimal(std::int64_t n) {
    return std::to_string(n);
}

} // namespace

void add_tally_error(ImportTally& tally, std::string_view line) {
    // Done before the limit is tested, so the file's report still receives lines once Errors is
    // full.
    add_file_report_line(tally, std::string(line));
    if (std::count(tally.Errors.begin(), tally.Errors.end(), '\n') >= kTallyErrorLines) return;
    tally.Errors.append(line);
    tally.Errors += '\n';
}

void add_refused_line(ImportTally& tally, std::string_view message, std::string_view text) {
    std::string line(message);
    // The final full stop moves behind the quoted text: "Refus." with "a;b" becomes "Refus : « a;b
    // ».", while Errors keeps the message unchanged.
    if (!line.empty() && line.back() == '.') line.pop_back();
    add_file_report_line(tally, line + " : « " + std::string(text) + " ».");
    if (std::count(tally.Errors.begin(), tally.Errors.end(), '\n') >= kTallyErrorLines) return;
    tally.Errors.append(message);
    tally.Errors += '\n';
}

void add_file_report_line(ImportTally& tally, std::string line) {
    // Only the last report can receive lines, and only while it is Open; otherwise the line is
    // dropped here.
    if (tally.Reports.empty() || !tally.Reports.back().Open) return;
    FileReport& r = tally.Reports.back();
    if (r.Lines.size() < kReportLinesPerFile)
        r.Lines.push_back(std::move(line));
    else
        ++r.HiddenLines;
}

std::string tally_summary(const ImportTally& t) {
    std::string s = decimal(t.Files) + " fichier(s) traité(s).\n\n";
    s += "Développements : " + decimal(t.TimesAdded) + " ajouté(s), " + decimal(t.TimesUpdated) +
         " mis à jour, " + decimal(t.TimesUnchanged) + " inchangé(s)";
    // The less usual outcomes are named only when they occurred; the main counts appear even at
    // zero.
    if (t.TimesIgnored > 0) s += ", " + decimal(t.TimesIgnored) + " ignoré(s) (illisibles)";
    if (t.TimesZero > 0) s += ", " + decimal(t.TimesZero) + " à temps nul (ignorés)";
    if (t.TimesKept > 0)
        s += ", " + decimal(t.TimesKept) + " conservé(s) (saisis ou modifiés par vous)";
    if (t.TimesDuplicate > 0) s += ", " + decimal(t.TimesDuplicate) + " doublon(s) (ignorés)";
    s += ".\n";
    s += "Coefficients : " + decimal(t.CoeffUpdated) + " mis à jour";
    if (t.CoeffKept > 0)
        s += ", " + decimal(t.CoeffKept) + " conservé(s) (modifiés dans l'application)";
    s += ".\n";
    s += "Suites : " + decimal(t.SeqAdded) + " ajoutée(s), " + decimal(t.SeqUpdated) +
         " mise(s) à jour, " + decimal(t.SeqUnchanged) + " inchangée(s)";
    if (t.SeqKept > 0)
        s += ", " + decimal(t.SeqKept) + " conservée(s) (modifiées dans l'application)";
    s += ".\n";
    if (t.FilesFailed > 0) s += "\n" + decimal(t.FilesFailed) + " fichier(s) non importé(s).\n";
    // A run that went through import_typed_file names each of its files;
    // Errors then says nothing more.
    if (!t.Reports.empty())
        s += "\n" + import_report_text(t);
    else if (!t.Errors.empty())
        s += "\n" + t.Errors;
    return s;
}

std::string import_report_text(const ImportTally& t) {
    std::string s;
    for (const FileReport& r : t.Reports) {
        s += r.Name + " : " + r.Outcome + "\n";
        for (const std::string& line : r.Lines)
            s += "   " + line + "\n";
        if (r.HiddenLines > 0) s += "   … et " + decimal(r.HiddenLines) + " autre(s) ligne(s).\n";
    }
    return s;
}

} // namespace tempiro
