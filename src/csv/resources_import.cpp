#include "csv/resources_import.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
#include "csv/coefficient_files.h"
#include "csv/dialect.h"
#include "csv/sequence_files.h"
#include "csv/times_columns.h"
#include "csv/times_import.h"
#include "csv/times_sniff.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/db.h"
#include "storage/settings.h"

namespace tempiro {

namespace {

constexpr std::size_t kPeekBytes = 2000;

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// A file descriptor closed on every path out.
struct Fd {
    int fd = -1;
    explicit Fd(const std::string& path) {
        do {
            // Non-blocking so that a pipe never holds the open; only regular
            // files are read.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool regular() const {
        struct stat st {};
        return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    }
    // Reads up to size bytes; -1 on error.
    ssize_t read_some(char* buffer, std::size_t size) const {
        ssize_t n;
        do {
            n = ::read(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        return n;
    }
};

// The fingerprints of many files, hashed on a few threads: at start-up the
// unchanged files cost nothing but their digest, and the digest is the
// bulk of it. Each slot is written by one thread only.
std::vector<std::string> fingerprints(const std::vector<std::string>& paths) {
    std::vector<std::string> out(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < paths.size();)
            out[i] = file_fingerprint(paths[i]);
    };
    // A thread per 8 files, this one included, at most 4 and no more than
    // the cores: a handful of files is hashed here alone.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::max<std::size_t>(1, std::min<std::size_t>({cores, 4, paths.size() / 8}));
    std::vector<std::thread> pool;
    for (std::size_t k = 1; k < threads; ++k) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: this one does the rest
        }
    }
    work();
    for (auto& t : pool)
        t.join();
    return out;
}

std::int64_t times_read(const ImportTally& t) {
    return t.TimesAdded + t.TimesUpdated + t.TimesUnchanged;
}

std::string decimal(std::int64_t n) {
    return std::to_string(n);
}

} // namespace

void add_tally_error(ImportTally& tally, std::string_view line) {
    add_file_report_line(tally, std::string(line));
    if (std::count(tally.Errors.begin(), tally.Errors.end(), '\n') >= kTallyErrorLines) return;
    tally.Errors.append(line);
    tally.Errors += '\n';
}

void add_refused_line(ImportTally& tally, std::string_view message, std::string_view text) {
    std::string line(message);
    if (!line.empty() && line.back() == '.') line.pop_back();
    add_file_report_line(tally, line + " : « " + std::string(text) + " ».");
    if (std::count(tally.Errors.begin(), tally.Errors.end(), '\n') >= kTallyErrorLines) return;
    tally.Errors.append(message);
    tally.Errors += '\n';
}

void add_file_report_line(ImportTally& tally, std::string line) {
    if (tally.Reports.empty() || !tally.Reports.back().Open) return;
    FileReport& r = tally.Reports.back();
    if (r.Lines.size() < kReportLinesPerFile)
        r.Lines.push_back(std::move(line));
    else
        ++r.HiddenLines;
}

bool csv_folder_chosen(Db& db, const CsvLocation& where) {
    return !where.argument.empty() || !read_setting(db, settings::csv_import_dir).empty();
}

std::string csv_folder(Db& db, const CsvLocation& where) {
    if (!where.argument.empty()) return where.argument;
    std::string setting = read_setting(db, settings::csv_import_dir);
    if (!setting.empty()) return setting;
    return join_path(where.resources, "csv");
}

FileType detect_file_type(std::string_view text) {
    CsvReader reader = make_csv_reader(normalise_line_ends(first_record_text(text)));
    CsvRecord header;
    if (!read_csv_record(reader, header)) return FileUnrecognised;
    bool sequence = false, coefficient = false, developer = false, film = false, time = false,
         temperature = false;
    for (const auto& field : header) {
        const std::string h = fold_header(field);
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
    if (film && (developer || time || temperature)) return FileTimes;
    // A times file without header: its first line is already data.
    if (is_headerless_line(header)) return FileTimes;
    return FileUnrecognised;
}

FileType peek_file_type(const std::string& path) {
    Fd file(path);
    if (!file.regular()) return FileUnrecognised;
    std::array<char, kPeekBytes> buffer;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = file.read_some(buffer.data() + got, buffer.size() - got);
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

bool list_csv_files(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return false;
    while (const char* entry = g_dir_read_name(dir)) {
        const std::string name = entry;
        if (name.empty() || name[0] == '.') continue;
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || ascii_lower(name.substr(dot + 1)) != "csv") continue;
        if (!g_file_test(join_path(folder, name).c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        names.push_back(name);
    }
    g_dir_close(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = unicode_lower(a), lb = unicode_lower(b);
        return la != lb ? la < lb : a < b;
    });
    return true;
}

std::vector<std::string> list_csv_files(const std::string& folder) {
    std::vector<std::string> names;
    list_csv_files(folder, names);
    return names;
}

std::string file_fingerprint(const std::string& path) {
    Fd file(path);
    if (!file.regular()) return {};
    GChecksum* md5 = g_checksum_new(G_CHECKSUM_MD5);
    static thread_local std::array<char, 256 * 1024> buffer;
    bool ok = true;
    while (true) {
        const ssize_t n = file.read_some(buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        g_checksum_update(md5, reinterpret_cast<const guchar*>(buffer.data()), n);
    }
    std::string digest = ok ? g_checksum_get_string(md5) : "";
    g_checksum_free(md5);
    return digest;
}

FileType import_typed_file(Db& db, const std::string& path, bool keep, ImportTally& tally) {
    ++tally.Files;
    const std::string name = base_name(path);
    FileReport fresh;
    fresh.Name = name;
    tally.Reports.push_back(std::move(fresh));
    // The report of this file; a reference would not survive a reallocation.
    auto report = [&tally]() -> FileReport& { return tally.Reports.back(); };
    auto fail_file = [&](const std::string& why) {
        ++tally.FilesFailed;
        report().Failed = true;
        report().Outcome = why;
        add_tally_error(tally, name + " : " + why);
    };
    const std::string text = read_text_file(path);
    if (text.empty()) {
        fail_file("fichier vide ou illisible.");
        return FileUnrecognised;
    }
    const FileType type = detect_file_type(text);
    const ImportTally before = [&] {
        ImportTally copy;
        copy.CoeffUpdated = tally.CoeffUpdated;
        copy.CoeffKept = tally.CoeffKept;
        copy.SeqAdded = tally.SeqAdded;
        copy.SeqUpdated = tally.SeqUpdated;
        copy.SeqUnchanged = tally.SeqUnchanged;
        copy.SeqKept = tally.SeqKept;
        copy.FilesFailed = tally.FilesFailed;
        return copy;
    }();
    switch (type) {
    case FileTimes: {
        TimesImportCounts counts;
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
            for (const RefusedLine& r : counts.refused)
                add_file_report_line(tally, refused_line_text(r));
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
    case FileCoefficients:
        report().Open = true;
        import_coefficients_text(db, text, keep, tally);
        report().Open = false;
        report().Outcome =
            decimal(tally.CoeffUpdated - before.CoeffUpdated) + " coefficient(s) mis à jour";
        if (tally.CoeffKept > before.CoeffKept)
            report().Outcome += ", " + decimal(tally.CoeffKept - before.CoeffKept) + " conservé(s)";
        report().Outcome += ".";
        break;
    case FileSequences:
        report().Open = true;
        import_sequences_text(db, text, keep, tally);
        report().Open = false;
        report().Outcome = decimal(tally.SeqAdded - before.SeqAdded) + " suite(s) ajoutée(s), " +
                           decimal(tally.SeqUpdated - before.SeqUpdated) + " mise(s) à jour, " +
                           decimal(tally.SeqUnchanged - before.SeqUnchanged) + " inchangée(s)";
        if (tally.SeqKept > before.SeqKept)
            report().Outcome += ", " + decimal(tally.SeqKept - before.SeqKept) + " conservée(s)";
        report().Outcome += ".";
        break;
    default:
        fail_file("type de fichier non reconnu (en-têtes attendus : voir "
                  "Tempiro_Formats_CSV.md).");
        break;
    }
    if (tally.FilesFailed > before.FilesFailed && !report().Failed) {
        report().Failed = true;
        report().Outcome = "fichier non importé (colonnes obligatoires absentes).";
    }
    return type;
}

void import_resources(Db& db, Clock& clock, const CsvLocation& where, bool force, bool keep,
                      ResourceImportResult& result) {
    result = ResourceImportResult{};
    result.Folder = csv_folder(db, where);
    result.Chosen = csv_folder_chosen(db, where);
    result.FolderExists = g_file_test(result.Folder.c_str(), G_FILE_TEST_IS_DIR);
    if (!result.FolderExists) return;
    std::vector<std::string> names;
    result.Unreadable = !list_csv_files(result.Folder, names);
    result.CsvCount = static_cast<std::int64_t>(names.size());

    // Fingerprints first: an unchanged file costs its digest and one lookup,
    // and is never opened again. Only the files to import are peeked.
    struct Candidate {
        std::string name, path, fingerprint;
        FileType type = FileUnrecognised;
    };
    std::vector<Candidate> candidates;
    // The recorded fingerprints in one read: a statement per file outside a
    // transaction would lock and check the database file a hundred times.
    std::unordered_map<std::string, std::string> known;
    if (!force) {
        Stmt rows(db, "SELECT file_name, fingerprint FROM csv_imports");
        while (rows.step())
            known.emplace(rows.text(0), rows.text(1));
    }
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const auto& name : names)
        paths.push_back(join_path(result.Folder, name));
    std::vector<std::string> digests = fingerprints(paths);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        Candidate c{name, std::move(paths[i]), std::move(digests[i]), FileUnrecognised};
        if (!c.fingerprint.empty() && !force) {
            const auto it = known.find(name);
            if (it != known.end() && it->second == c.fingerprint) {
                ++result.Unchanged;
                continue;
            }
        }
        c.type = peek_file_type(c.path);
        candidates.push_back(std::move(c));
    }

    // Developers and films from the time files exist before the coefficient
    // files update them; sequences, and whatever is not recognised, last.
    Stmt record(db, "INSERT OR REPLACE INTO csv_imports (file_name, fingerprint, imported, "
                    "skipped, imported_at) VALUES (?, ?, ?, ?, ?)");
    ImportTally& tally = result.Tally;
    auto pass_of = [](FileType type) {
        return type == FileTimes ? 0 : type == FileCoefficients ? 1 : 2;
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& c : candidates) {
            if (pass_of(c.type) != pass) continue;
            const std::int64_t failed_before = tally.FilesFailed;
            const std::int64_t read_before = times_read(tally);
            import_typed_file(db, c.path, keep, tally);
            if (tally.FilesFailed != failed_before || c.fingerprint.empty()) continue;
            record.reset();
            record.bind_all(
                {c.name, c.fingerprint, times_read(tally) - read_before, 0, clock.wall()});
            record.run();
        }
    }
}

std::string tally_summary(const ImportTally& t) {
    std::string s = decimal(t.Files) + " fichier(s) traité(s).\n\n";
    s += "Développements : " + decimal(t.TimesAdded) + " ajouté(s), " + decimal(t.TimesUpdated) +
         " mis à jour, " + decimal(t.TimesUnchanged) + " inchangé(s)";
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

bool import_needs_report(const ResourceImportResult& r) {
    if (!r.FolderExists) return r.Chosen;
    if (r.Unreadable) return true;
    const ImportTally& t = r.Tally;
    if (t.FilesFailed > 0 || t.TimesIgnored + t.TimesZero + t.TimesDuplicate > 0) return true;
    for (const FileReport& f : t.Reports)
        if (!f.Lines.empty() || f.HiddenLines > 0) return true;
    return false;
}

std::string import_report(const ResourceImportResult& r) {
    if (!r.FolderExists)
        return "Dossier des fichiers CSV introuvable :\n" + r.Folder +
               "\n\nAucun fichier n'a été importé. Vérifiez le chemin donné par csv= (ou le "
               "dossier d'import réglé).";
    if (r.Unreadable)
        return "Dossier des fichiers CSV illisible :\n" + r.Folder +
               "\n\nAucun fichier n'a été importé. Vérifiez ses droits d'accès.";
    return "Dossier : " + r.Folder + "\n\n" + resources_summary(r, false);
}

std::string resources_summary(const ResourceImportResult& r, bool short_form) {
    if (!r.FolderExists || r.CsvCount == 0) return {};
    const ImportTally& t = r.Tally;
    if (short_form) {
        if (t.Files == 0) return {};
        std::string s = "Import auto : " + decimal(t.TimesAdded + t.TimesUpdated) + " temps, " +
                        decimal(t.SeqAdded + t.SeqUpdated) + " suite(s), " +
                        decimal(t.CoeffUpdated) + " coefficient(s)";
        if (t.TimesZero > 0) s += " (" + decimal(t.TimesZero) + " ligne(s) à temps nul ignorée(s))";
        if (t.FilesFailed > 0) s += ", " + decimal(t.FilesFailed) + " fichier(s) non importé(s)";
        return s;
    }
    std::string s;
    if (r.Unchanged > 0)
        s = decimal(r.Unchanged) + " fichier(s) inchangé(s) depuis le dernier import (ignorés).\n";
    return s + tally_summary(t);
}

bool reimport_resources(const AdminOperation& op, const CsvLocation& where) {
    const std::string title = "Réimporter les ressources";
    const std::string question =
        "Réimporte TOUS les fichiers .csv du dossier de ressources :\n" + csv_folder(op.db, where) +
        "\n\nLes temps, suites et coefficients de même nom seront remis aux valeurs des "
        "fichiers\n(vos corrections manuelles de ces lignes seront écrasées), sauf les temps "
        "que vous avez\nsaisis ou modifiés, qui sont conservés. Continuer ?";
    if (op.dialogs.ask(title, question, Buttons::YesNo, Icon::Warning, Answer::No) != Answer::Yes)
        return false;
    if (!op.backup_first("la réimportation")) return false;
    ResourceImportResult r;
    import_resources(op.db, op.clock, where, true, false, r);
    if (!r.FolderExists) {
        warn(op.dialogs, title,
             "Dossier introuvable :\n" + r.Folder + "\n\nCréez-le et déposez-y vos fichiers .csv.");
        return false;
    }
    const std::string report = import_report(r);
    write_setting(op.db, settings::last_import_report, "Réimportation des ressources\n\n" + report);
    if (import_needs_report(r))
        warn(op.dialogs, title, report);
    else
        inform(op.dialogs, title, report);
    const ImportTally& t = r.Tally;
    if (op.status)
        op.status("Ressources réimportées : " + decimal(t.TimesAdded + t.TimesUpdated) +
                  " temps, " + decimal(t.SeqAdded + t.SeqUpdated) + " suite(s).");
    return true;
}

} // namespace tempiro
