/*
 * Moves whole tables between the database and semicolon-separated CSV files headed by the table's
 * own column names. An export takes the columns from the catalogue, builds one SELECT from them
 * and writes a line for each row. An import matches the header to the columns and runs each record
 * as an INSERT, which also updates existing rows when the complete primary key is given.
 * import_table_file and import_tables_folder own the transaction and choose between commit and
 * rollback; import_table_rows works inside it and fills the report they share. A refused line does
 * not stop the reading, so one attempt can report several problems before everything is rolled
 * back.
 */
#include "admin/table_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glib.h>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>

#include "admin/row_editing.h"
#include "admin/table_browser.h"
#include "base/path_names.h"
#include "base/text_file.h"
#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/dialect.h"
#include "seams/dialogs.h"
#include "storage/db.h"
#include "storage/tables.h"

namespace tempiro {

namespace {

// Counted in line ends, so a message that itself contains an LF uses up more than one of the ten.
constexpr int kReportLines = 10;

// SQLite's text form of a REAL keeps 15 significant digits, which does not
// always read back as the same double; the shortest text that does is
// written instead, with a decimal point so that it still reads as a REAL.
std::string real_text(double value, std::string sqlite_text) {
    // to_chars would write an infinity as "inf", so SQLite's own text is kept.
    if (!std::isfinite(value)) return sqlite_text;
    // g_ascii_strtod ignores the locale, so a decimal comma in the user's settings cannot upset
    // the comparison. 0.1 passes here as "0.1"; the sum 0.1 + 0.2 comes as "0.3", which reads back
    // as another double, and goes on to be written as 0.30000000000000004.
    if (g_ascii_strtod(sqlite_text.c_str(), nullptr) == value) return sqlite_text;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return sqlite_text;
    std::string out(buf, end);
    // The shortest form of a large whole number can be digits alone: 9007199254740992 becomes
    // 9007199254740992.0. A text with an exponent already reads as a REAL and is left alone.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// A missing file, an empty one and a directory of that name all give false.
bool non_empty_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

} // namespace

// Past the cap the line is dropped, but callers go on counting in Refused: 25 refused lines give a
// count of 25 and ten messages.
void add_report_line(TableImportReport& report, std::string_view line) {
    if (std::count(report.Messages.begin(), report.Messages.end(), '\n') >= kReportLines) return;
    report.Messages += line;
    report.Messages += '\n';
}

// import_tables_folder relies on this order in both directions: it inserts from front to back and
// empties from back to front. A change in the ranks therefore changes which rows exist when a
// reference is checked.
std::vector<std::string> data_tables(Db& db) {
    std::vector<std::string> out;
    for (auto& t : list_tables(db))
        if (!is_bookkeeping_table(t)) out.push_back(std::move(t));
    // Names come sorted; keep that order within one rank.
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return table_file_rank(a) < table_file_rank(b);
    });
    return out;
}

// import_tables_folder finds a table's file by this name alone, so an export meant for a folder
// import must use it too. A table "a/b" is looked for as "a_b.csv".
std::string table_file_name(std::string_view table) {
    std::string out(table);
    std::replace(out.begin(), out.end(), '/', '_');
    return out + ".csv";
}

// Header and SELECT list are built in the same loop, so field i of a line belongs to column i of
// the header. An empty table gives a file with only its header and returns 0, which is a success;
// -1 alone means failure.
std::int64_t write_table_file(Db& db, std::string_view table, const std::string& path) {
    std::vector<AdminColumn> columns;
    // Checked before the file is created, so an unknown table name produces no file.
    if (load_columns(db, table, columns) == 0) return -1;
    auto file = create_csv_file(path);
    if (!file) return -1;

    std::string line;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) {
            line += ';';
            sql += ", ";
        }
        line += csv_quote(columns[i].Name);
        sql += quote_identifier(columns[i].Name);
    }
    write_csv_line(*file, line);
    // A column may itself be called rowid; rowid_name then gives another alias, so the order still
    // follows the stored row's own number.
    sql += " FROM " + quote_identifier(table) + " ORDER BY " + rowid_name(columns);

    Stmt s(db, sql);
    const int n = static_cast<int>(columns.size());
    std::int64_t rows = 0;
    while (s.step()) {
        line.clear();
        for (int i = 0; i < n; ++i) {
            if (i) line += ';';
            // The type is asked for each value, not once for each column, because SQLite lets the
            // values of one column differ in type.
            switch (s.column_type(i)) {
            case SQLITE_NULL:
                break;
            case SQLITE_FLOAT:
                line += csv_quote(real_text(s.real(i), s.text(i)));
                break;
            case SQLITE_TEXT:
                line += csv_text(s.text(i));
                break;
            default:
                line += csv_quote(s.text(i));
                break;
            }
        }
        write_csv_line(*file, line);
        ++rows;
    }
    // An error ends the loop just as the last row does, so leaving the loop does not prove that
    // the whole table was read.
    if (!s.ok() || s.failed()) {
        db.set_last_error(db.sqlite_error());
        return -1; // the file is abandoned, nothing at the path changed
    }
    // The count is returned only once the file is finished; a failure here gives -1 however many
    // rows were written.
    return finish_csv_file(*file) ? rows : -1;
}

// Opens no transaction of its own and returns true even when lines were refused. The caller must
// therefore check report.Refused as well as the result before it commits.
bool import_table_rows(Db& db, std::string_view table, const std::string& text,
                       TableImportReport& report, std::string_view prefix) {
    const std::string pre(prefix);
    std::vector<AdminColumn> columns;
    if (load_columns(db, table, columns) == 0) {
        add_report_line(report, pre + "table inconnue.");
        return false;
    }
    // Size of the primary key, 0 for a table that declares none. statement_for compares it with
    // the key columns a line supplies.
    const auto npk = std::count_if(columns.begin(), columns.end(),
                                   [](const AdminColumn& c) { return c.Pk > 0; });

    CsvReader reader = make_csv_reader(text);
    CsvRecord header;
    bool have_header = false;
    while (read_csv_record(reader, header)) {
        if (!is_empty_line_record(header)) {
            have_header = true;
            break;
        }
    }
    if (!have_header) {
        add_report_line(report, pre + "aucune ligne d'en-têtes.");
        return false;
    }

    // Header field -> column index, -1 when the table has no such column.
    std::vector<int> match(header.size(), -1);
    // Names are compared without regard to case or to blanks around the header field, so " Nom "
    // finds the column "nom". One match is enough to go on.
    bool any = false;
    for (std::size_t j = 0; j < header.size(); ++j) {
        const std::string wanted = unicode_lower(trim(header[j]));
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (unicode_lower(columns[k].Name) == wanted) {
                match[j] = static_cast<int>(k);
                any = true;
                break;
            }
        }
        // The field keeps its -1 and its values are passed over on every line. It is named in the
        // report but refuses nothing.
        if (match[j] < 0) {
            if (!report.IgnoredColumns.empty()) report.IgnoredColumns += ", ";
            report.IgnoredColumns += header[j];
        }
    }
    if (!any) {
        add_report_line(report, pre + "aucune colonne du fichier ne correspond à la table "
                                      "(en-têtes attendus : les noms de colonnes de la table).");
        return false;
    }

    // One statement per set of fields present, prepared the first time.
    std::map<std::vector<int>, Stmt> statements;
    // Lines of one file can need different statements because some empty fields are left out. With
    // the header id;nom and an integer key id, a line with an id uses fields {0, 1} and a line
    // without one uses {1}: two statements serve the whole file. The returned reference stays
    // valid when others are added, as std::map does not move its entries.
    auto statement_for = [&](const std::vector<int>& fields) -> Stmt& {
        auto found = statements.find(fields);
        if (found != statements.end()) return found->second;
        std::string names, marks;
        for (int j : fields) {
            const AdminColumn& c = columns[static_cast<std::size_t>(match[j])];
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += quote_identifier(c.Name);
            marks += "?";
        }
        std::string sql =
            "INSERT INTO " + quote_identifier(table) + " (" + names + ") VALUES (" + marks + ")";
        // Every key column given (once each): a line of an existing key updates that row.
        std::vector<int> key_columns;
        // Two header fields can match the same column. Counted twice, one half of a two-column key
        // would pass for the whole key.
        for (int j : fields) {
            int k = match[j];
            if (columns[static_cast<std::size_t>(k)].Pk > 0 &&
                std::find(key_columns.begin(), key_columns.end(), k) == key_columns.end())
                key_columns.push_back(k);
        }
        // ON CONFLICT has to name the complete key. When part of it is missing the statement stays
        // a plain INSERT.
        if (npk > 0 && static_cast<long>(key_columns.size()) == npk) {
            std::string keys;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                if (columns[k].Pk <= 0) continue;
                if (!keys.empty()) keys += ", ";
                keys += quote_identifier(columns[k].Name);
            }
            std::string updates;
            // Only columns present in the line are updated, from excluded, the row that could not
            // be inserted. For a table (id, nom, note) and the fields id and nom, the update sets
            // nom alone and note keeps its stored value.
            for (int j : fields) {
                const AdminColumn& c = columns[static_cast<std::size_t>(match[j])];
                if (c.Pk > 0) continue;
                if (!updates.empty()) updates += ", ";
                updates += quote_identifier(c.Name) + " = excluded." + quote_identifier(c.Name);
            }
            // A line made of key columns only has nothing to update, and an empty SET would not
            // parse, so an existing row is left as it is.
            sql += " ON CONFLICT (" + keys + ")" +
                   (updates.empty() ? " DO NOTHING" : " DO UPDATE SET " + updates);
        }
        return statements.emplace(fields, Stmt(db, sql)).first->second;
    };

    // Noted before the first line, so that a transaction lost on the way can be told from a call
    // made without one.
    const bool in_transaction = db.in_transaction();
    CsvRecord record;
    std::vector<int> fields;
    std::int64_t line_number = 1;
    while (read_csv_record(reader, record)) {
        ++line_number;
        if (is_empty_line_record(record)) continue;
        const std::string where = pre + "ligne " + std::to_string(line_number) + " : ";
        // With a field too many or too few, values could land in the wrong columns, so the whole
        // line is refused. An unquoted ";" inside a text is enough: 1;a;b;c has four fields under
        // a header of three.
        if (record.size() != header.size()) {
            ++report.Refused;
            add_report_line(report, where + std::to_string(record.size()) +
                                        " colonne(s) au lieu de " + std::to_string(header.size()) +
                                        ".");
            continue;
        }
        fields.clear();
        for (std::size_t j = 0; j < header.size(); ++j) {
            if (match[j] < 0) continue;
            const AdminColumn& c = columns[static_cast<std::size_t>(match[j])];
            // Left out, the database gives the key or the column's default.
            if (record[j].empty() && (is_integer_key(c) || (c.NotNull && !is_text_like(c))))
                continue;
            fields.push_back(static_cast<int>(j));
        }
        // Each matched field was empty and left to the database; the line is skipped and counts
        // neither as imported nor as refused.
        if (fields.empty()) continue;

        Stmt& s = statement_for(fields);
        // The statement may have run for an earlier line with the same fields and must be reset
        // before new values are bound.
        s.reset();
        int i = 0;
        for (int j : fields) {
            const AdminColumn& c = columns[static_cast<std::size_t>(match[j])];
            // The guard the export puts before a text a spreadsheet would run.
            const std::string_view value =
                without_formula_guard(record[static_cast<std::size_t>(j)]);
            // Counterpart of the export, which writes NULL as an empty field. An empty field of a
            // NOT NULL column gets this far only when the column is text-like.
            if (value.empty() && !c.NotNull)
                s.bind(i, nullptr);
            else
                bind_value(s, i, value, c);
            ++i;
        }
        if (s.ok() && s.run()) {
            ++report.Imported;
            continue;
        }
        const std::string error = db.sqlite_error();
        db.set_last_error(error);
        ++report.Refused;
        add_report_line(report, where + error);
        // A failure that ended the whole transaction (a trigger's ROLLBACK, a
        // full disk) would let the next lines commit one by one: stop here.
        if (in_transaction && !db.in_transaction()) return false;
    }
    return true;
}

bool import_table_file(Db& db, std::string_view table, const std::string& path, bool replace,
                       TableImportReport& report) {
    report = {};
    // Read before the transaction opens, so with replace an unreadable file is found out before
    // anything is deleted.
    TextRead read = read_text_file_checked(path);
    // A file too large says so; empty or unreadable as ever.
    if (read.failure.rfind("fichier trop grand", 0) == 0) {
        // The failure text begins with a small "f"; here it opens the message, so the letter is
        // replaced by a capital.
        add_report_line(report, "F" + read.failure.substr(1) + ".");
        return false;
    }
    const std::string text = std::move(read.text);
    if (text.empty()) {
        add_report_line(report, "Fichier vide ou illisible.");
        return false;
    }
    Transaction t(db);
    if (!t.ok()) {
        db.set_last_error(db.sqlite_error());
        add_report_line(report, db.last_error());
        return false;
    }
    // Emptied inside the transaction: one refused line later on brings the old rows back.
    if (replace && !db.execute_checked("DELETE FROM " + quote_identifier(table), {}, nullptr)) {
        add_report_line(report, "Impossible de vider la table : " + db.last_error());
        return false; // the guard rolls back
    }
    const bool ok = import_table_rows(db, table, text, report, "");
    // Both tests are needed, since import_table_rows returns true after refusing single lines. A
    // failed commit falls through to the rollback below.
    if (ok && report.Refused == 0) {
        if (t.commit()) return true;
        add_report_line(report, db.last_error());
    }
    t.rollback();
    // The lines counted so far have been undone. Refused is kept, because report_text uses it to
    // announce the cancelled import.
    report.Imported = 0;
    return false;
}

int import_tables_folder(Db& db, const std::string& folder, bool replace,
                         TableImportReport& report) {
    report = {};
    // Only tables with a non-empty file take part, so replace issues no DELETE for a table whose
    // file is absent.
    std::vector<std::string> taking_part;
    for (auto& table : data_tables(db))
        if (non_empty_file(join_path(folder, table_file_name(table))))
            taking_part.push_back(std::move(table));

    Transaction t(db);
    if (!t.ok()) {
        db.set_last_error(db.sqlite_error());
        add_report_line(report, db.last_error());
        return -1;
    }
    bool ok = true;
    int files = 0;
    if (replace) {
        // Children before parents.
        for (auto it = taking_part.rbegin(); it != taking_part.rend(); ++it) {
            if (!db.execute_checked("DELETE FROM " + quote_identifier(*it), {}, nullptr)) {
                add_report_line(report,
                                *it + " : impossible de vider la table : " + db.last_error());
                // The loop goes on after a failure so that the report names each table that could
                // not be emptied; no file is read afterwards.
                ok = false;
            }
        }
    }
    if (ok) {
        // Parents before children; every file runs so that the report lists
        // the problems of all of them.
        for (const auto& table : taking_part) {
            TextRead read = read_text_file_checked(join_path(folder, table_file_name(table)));
            const std::string text = std::move(read.text);
            if (read.failure.rfind("fichier trop grand", 0) == 0) {
                add_report_line(report, table + " : " + read.failure + ".");
                ok = false;
            } else if (text.empty()) {
                add_report_line(report, table + " : fichier illisible.");
                ok = false;
            } else if (!import_table_rows(db, table, text, report, table + " : ")) {
                ok = false;
                if (!db.in_transaction()) break; // nothing left to import into
            } else {
                // Counts files read to their end, even with refused lines, which is why Refused is
                // tested separately below.
                ++files;
            }
        }
    }
    if (ok && report.Refused == 0 && files > 0) {
        if (t.commit()) return files;
        add_report_line(report, db.last_error());
    } else if (ok && files == 0) {
        // Reached only when no table took part, since each one either adds to files or clears ok.
        add_report_line(report, "Aucun fichier <table>.csv trouvé dans ce dossier.");
    }
    t.rollback();
    report.Imported = 0;
    return -1;
}

// Replacing needs two agreements, the answer No and then the typed word. Every other path ends in
// ImportCancel, except Yes, which merges.
ImportMode ask_import_mode(Dialogs& dialogs, std::string_view target) {
    const std::string t(target);
    const Answer a = dialogs.ask(
        "Importer dans " + t,
        "Comment importer ?\n\nOUI : AJOUTER / METTRE À JOUR (les lignes de même identifiant "
        "sont mises à jour)\nNON : REMPLACER tout le contenu (les lignes liées sont supprimées "
        "en cascade)\nANNULER : ne rien faire\n\nTout ou rien : à la première ligne refusée, "
        "rien n'est importé.",
        Buttons::YesNoCancel, Icon::Warning, Answer::Cancel);
    if (a == Answer::Yes) return ImportMerge;
    if (a != Answer::No) return ImportCancel;
    auto word = dialogs.prompt("Remplacer le contenu",
                               "ATTENTION : le contenu actuel de " + t +
                                   " sera SUPPRIMÉ puis remplacé par le fichier.\nPour confirmer, "
                                   "tapez : REMPLACER",
                               "");
    // Giving up the prompt or leaving it empty cancels without a word; a wrong text is answered
    // with a message. The comparison is exact, so "remplacer" does not pass.
    if (!word || word->empty()) return ImportCancel;
    if (*word == "REMPLACER") return ImportReplace;
    inform(dialogs, "Remplacer le contenu", "Confirmation incorrecte : opération annulée.");
    return ImportCancel;
}

// Expects a report whose import is over: any refused line is announced as a cancelled import. A
// failure without refused lines, such as an unreadable file, reads as 0 lines imported followed by
// its reason.
std::string report_text(const TableImportReport& report) {
    std::string out;
    if (report.Refused > 0) {
        out = "IMPORT ANNULÉ : " + std::to_string(report.Refused) +
              " ligne(s) refusée(s), aucune donnée n'a été modifiée.\n\n" + report.Messages;
    } else {
        out = std::to_string(report.Imported) + " ligne(s) importée(s).";
        if (!report.Messages.empty()) out += "\n" + report.Messages;
    }
    if (!report.IgnoredColumns.empty())
        out += "\nColonnes ignorées (absentes de la table) : " + report.IgnoredColumns;
    return out;
}

} // namespace tempiro
