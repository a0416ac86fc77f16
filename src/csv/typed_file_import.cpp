/*
 * Takes one CSV file from its path to a finished report in the tally: the file is counted, read
 * and recognised, then handed to the importer of its type. Each importing branch turns the
 * resulting counts into the French outcome sentence of the report. The tally may already hold
 * other files, so where an importer counts straight into it, the counters are compared before and
 * after. A failure found here or counted by an importer marks the report as failed.
 */
#include "csv/typed_file_import.h"

#include <filesystem>

#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
#include "csv/bath_rules_file.h"
#include "csv/coefficient_files.h"
#include "csv/sequence_files.h"
#include "csv/times_import.h"
#include "storage/db.h"

namespace tempiro {

namespace {

std::string decimal(std::int64_t n) {
    return std::to_string(n);
}

} // namespace

// The report is pushed before the file is read, so an unreadable file has one too. The type is
// returned even when its importer failed: whether the import succeeded must be read from the
// tally.
FileType import_typed_file(Db& db, const std::string& path, bool keep, ImportTally& tally) {
    ++tally.Files;
    const std::string name = std::filesystem::path(path).filename().string();
    FileReport fresh;
    fresh.Name = name;
    tally.Reports.push_back(std::move(fresh));
    // The report of this file; a reference would not survive a reallocation.
    auto report = [&tally]() -> FileReport& { return tally.Reports.back(); };
    // Call this at most once per file, since each call adds one to FilesFailed.
    auto fail_file = [&](const std::string& why) {
        ++tally.FilesFailed;
        report().Failed = true;
        report().Outcome = why;
        add_tally_error(tally, name + " : " + why);
    };
    TextRead read = read_text_file_checked(path);
    if (!read.failure.empty()) {
        // Too large, a folder...: said as it is; empty or unreadable as ever.
        fail_file(read.failure == "fichier vide" ||
                          read.failure == "fichier introuvable ou illisible"
                      ? std::string("fichier vide ou illisible.")
                      : read.failure + ".");
        return FileUnrecognised;
    }
    // The text is moved out once the read is known to have succeeded; read.text must not be used
    // after this.
    const std::string text = std::move(read.text);
    const FileType type = detect_file_type(text);
    // Taken after the read check, so a later rise can only come from the branch below.
    const std::int64_t failed_before = tally.FilesFailed;
    switch (type) {
    case FileTimes: {
        TimesImportCounts counts;
        // The counts come back in a struct of this file's own, so they are added to the totals as
        // they are; a failed import adds none.
        if (import_times_file(db, path, trim(stem_of(name)), counts)) {
            tally.TimesAdded += counts.added;
            tally.TimesUpdated += counts.updated;
            tally.TimesUnchanged += counts.unchanged;
            tally.TimesIgnored += counts.ignored;
            tally.TimesZero += counts.zero_time;
            tally.TimesKept += counts.kept;
            tally.TimesDuplicate += counts.duplicates;
            const std::int64_t refused = counts.ignored + counts.zero_time + counts.duplicates;
            std::string outcome = decimal(counts.added) + " temps ajouté(s), " +
                                  decimal(counts.updated) + " mis à jour, " +
                                  decimal(counts.unchanged) + " inchangé(s)";
            if (counts.kept > 0)
                outcome += ", " + decimal(counts.kept) + " conservé(s) (les vôtres)";
            if (refused > 0) outcome += ", " + decimal(refused) + " ligne(s) non importée(s)";
            report().Outcome = outcome + ".";
            report().Open = true;
            for (const std::string& note : counts.notes)
                add_file_report_line(tally, note + ".");
            for (const RefusedLine& r : counts.refused)
                add_file_report_line(tally, refused_line_text(r));
            // Refused lines without an entry in counts.refused are only counted: with 12 ignored,
            // 1 zero and 2 duplicates, refused is 15, and 10 listed lines leave 5 hidden.
            report().HiddenLines += refused - static_cast<std::int64_t>(counts.refused.size());
            report().Open = false;
        } else {
            // The text was read above: with a developer name, only its header
            // or the base can refuse it.
            fail_file(!counts.failure.empty() ? "fichier non importé : " + counts.failure + "."
                      : trim(stem_of(name)).empty()
                          ? std::string("fichier illisible.")
                          : "écriture dans la base impossible (" + db.last_error() + ").");
        }
        break;
    }
    case FileCoefficients: {
        // Snapshots of running totals: if CoeffUpdated goes from 40 to 52 during the import, this
        // file's outcome says 12.
        const std::int64_t updated = tally.CoeffUpdated;
        const std::int64_t kept = tally.CoeffKept;
        report().Open = true;
        import_coefficients_text(db, text, keep, tally);
        report().Open = false;
        report().Outcome = decimal(tally.CoeffUpdated - updated) + " coefficient(s) mis à jour";
        if (tally.CoeffKept > kept)
            report().Outcome += ", " + decimal(tally.CoeffKept - kept) + " conservé(s)";
        report().Outcome += ".";
        break;
    }
    case FileSequences: {
        // As for coefficients, the importer adds to the shared totals, so the outcome needs the
        // values from before the call.
        const std::int64_t added = tally.SeqAdded;
        const std::int64_t updated = tally.SeqUpdated;
        const std::int64_t unchanged = tally.SeqUnchanged;
        const std::int64_t kept = tally.SeqKept;
        report().Open = true;
        import_sequences_text(db, text, keep, tally);
        report().Open = false;
        report().Outcome = decimal(tally.SeqAdded - added) + " suite(s) ajoutée(s), " +
                           decimal(tally.SeqUpdated - updated) + " mise(s) à jour, " +
                           decimal(tally.SeqUnchanged - unchanged) + " inchangée(s)";
        if (tally.SeqKept > kept)
            report().Outcome += ", " + decimal(tally.SeqKept - kept) + " conservée(s)";
        report().Outcome += ".";
        break;
    }
    case FileBathRules: {
        report().Open = true;
        const int stored = import_bath_rules_text(db, text, tally);
        report().Open = false;
        // A negative result means failure; 0 is a successful import that stored no rule.
        if (stored < 0)
            fail_file("fichier non importé : règles des bains illisibles ou base non écrite.");
        else
            report().Outcome = decimal(stored) + " règle(s) des bains.";
        break;
    }
    default:
        fail_file("type de fichier non reconnu (en-têtes attendus : voir "
                  "Tempiro_Formats_CSV.md).");
        break;
    }
    // Catches an importer that raised FilesFailed itself, as read_typed_header does, without
    // marking the report. The count is already right, so only the report changes, replacing the
    // outcome written in the branch; a failure through fail_file keeps its own reason.
    if (tally.FilesFailed > failed_before && !report().Failed) {
        report().Failed = true;
        report().Outcome = "fichier non importé (colonnes obligatoires absentes).";
    }
    return type;
}

} // namespace tempiro
