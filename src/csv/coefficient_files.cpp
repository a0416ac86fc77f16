/*
 * Moves developer coefficients between a CSV text and the developers table, in both directions.
 * The import resolves the header into column positions, then takes each record through reading,
 * range checks, lookup or creation of the developer by name, comparison with the stored row and,
 * where needed, an update. A bad line is reported and skipped, whereas a statement the database
 * refuses ends the loop and fails the whole file. The counts of updated and kept developers stay
 * local until the commit succeeds, so a failed file adds nothing to them.
 */
#include "csv/coefficient_files.h"

#include <cmath>

#include "base/values.h"
#include "csv/csv_writer.h"
#include "csv/dialect.h"
#include "csv/times_rows.h"
#include "csv/typed_columns.h"
#include "knowledge/coefficients.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// Both ends are included, and a NaN is outside, since every ordered comparison with it is false.
struct Range {
    double low, high;
    bool holds(double v) const { return v >= low && v <= high; }
};
constexpr Range kTempRange{0.0, 20.0};
constexpr Range kRotaryRange{0.3, 1.5};
constexpr Range kPushRange{1.0, 3.0};
constexpr Range kPullRange{0.3, 1.2};
constexpr Range kExponentRange{0.0, 2.5};

// The columns of the file, in the order of kCoefficientColumns. The five
// line counts stand together, in the order of the stored counts.
enum CoefficientColumn {
    Developer,
    TempCoeff,
    Rotary,
    Push,
    Pull,
    Exponent,
    Auto,
    TempLines,
    PushLines,
    PullLines,
    DilutionLines,
    Rotary30sLines,
    Rotary30s,
    kCoefficientColumnCount
};
// Each column's header names, compared folded.
constexpr TypedColumn kCoefficientColumns[] = {
    {"revelateur|developer|developpeur", true},
    {"temp_pct_par_c|temp_pct", true},
    {"rotatif|rotatif_facteur"},
    {"push_par_stop|push"},
    {"pull_par_stop|pull"},
    {"exposant_dilution|exposant"},
    {"corrections_auto|correction_auto"},
    // How many published lines each coefficient was measured on; a file
    // without these columns reads as coefficients that rest on no line.
    {"lignes_temp"},
    {"lignes_push"},
    {"lignes_pull"},
    {"lignes_dilution"},
    // The rotary factor of the maker's own rotary tables, for lines whose
    // small-tank reference already agitates every 30 s; empty or 0: none.
    {"lignes_rotatif_30s"},
    {"rotatif_30s"},
};
static_assert(std::size(kCoefficientColumns) == kCoefficientColumnCount);
// With the enum as it stands, TempLines is 7 and Rotary30sLines is 11, so 11 - 7 + 1 gives 5
// counts. A column put between them would enlarge the array and shift the stored counts it is
// matched with.
constexpr int kLineCounts = Rotary30sLines - TempLines + 1;

// An optional number replaces its default only when its column exists and
// the field holds a digit.
double optional_number(const CsvRecord& record, int column, double fallback) {
    if (column < 0) return fallback;
    const double v = read_csv_number(field_at(record, column));
    return v == kMissingNumber ? fallback : v + 0.0; // "-0" is stored as 0
}

// A line count: an absent column, an empty field or a negative number is 0.
std::int64_t count_field(const CsvRecord& record, int column) {
    if (column < 0 || trim(field_at(record, column)).empty()) return 0;
    const std::int64_t n = read_csv_integer(field_at(record, column));
    return n > 0 ? n : 0;
}

} // namespace

void import_coefficients_text(Db& db, std::string_view text, bool keep, ImportTally& tally) {
    CsvReader reader = make_csv_reader(normalise_line_ends(text));
    const std::optional<std::vector<int>> columns = read_typed_header(
        reader, kCoefficientColumns,
        "Coefficients : colonnes Révélateur et Temp_pct_par_C obligatoires.", tally);
    if (!columns) return;
    const std::vector<int>& at = *columns;
    CsvRecord record;

    // The file's rows go in together; the counts are those of a commit.
    Transaction transaction(db);
    if (!transaction.ok()) {
        add_tally_error(tally, "Coefficients : écriture dans la base impossible (" +
                                   db.last_error() + ").");
        ++tally.FilesFailed;
        return;
    }
    std::int64_t updated = 0, kept = 0;
    Stmt add(db, "INSERT INTO developers (name) VALUES (?)");
    Stmt find(db, "SELECT id FROM developers WHERE name = ?");
    Stmt stored(db, "SELECT coeff_user, temp_coeff_pct, rotary_reduction, push_factor, "
                    "pull_factor, dilution_exponent, temp_lines, push_lines, pull_lines, "
                    "dilution_lines, rotary_30s_lines, rotary_30s FROM developers WHERE id = ?");
    Stmt write(db, "UPDATE developers SET temp_coeff_pct = ?, rotary_reduction = ?, "
                   "push_factor = ?, pull_factor = ?, dilution_exponent = ?, coeff_user = 0, "
                   "temp_lines = ?, push_lines = ?, pull_lines = ?, dilution_lines = ?, "
                   "rotary_30s_lines = ?, rotary_30s = ? WHERE id = ?");
    Stmt write_auto(db, "UPDATE developers SET auto_corr = ? WHERE id = ?");

    // A statement the base refuses stops the file: nothing of it is kept.
    bool written = add.ok() && find.ok() && stored.ok() && write.ok() && write_auto.ok();
    const DeveloperCoefficients defaults = default_coefficients();
    std::int64_t line = 1; // the header
    while (written && read_csv_record(reader, record)) {
        ++line;
        if (is_blank_record(record)) continue;
        const std::string name(without_formula_guard(trim(field_at(record, at[Developer]))));
        const double read_temp = read_csv_number(field_at(record, at[TempCoeff]));
        // The missing mark passes through unchanged, for the comparison with it further down.
        const double temp = read_temp == kMissingNumber ? read_temp : read_temp + 0.0;
        // For these four, an absent column or a field without a number gives the default, so a gap
        // in the file is not itself a reason for refusal. The temperature coefficient has no
        // default, and its absence refuses the line.
        const double rotary = optional_number(record, at[Rotary], defaults.rotary_reduction);
        const double push = optional_number(record, at[Push], defaults.push_factor);
        const double pull = optional_number(record, at[Pull], defaults.pull_factor);
        const double exponent = optional_number(record, at[Exponent], defaults.dilution_exponent);
        std::int64_t counts[kLineCounts];
        for (int c = 0; c < kLineCounts; ++c)
            counts[c] = count_field(record, at[TempLines + c]);
        double rotary_30s = optional_number(record, at[Rotary30s], 0.0);
        // An unusable 30 s factor does not refuse the line: it becomes 0, meaning none, and its
        // line count goes with it. A factor of 1.8 resting on 4 lines is over the limit of 1.5 and
        // is thus stored as 0 and 0.
        if (!(rotary_30s >= kRotaryRange.low && rotary_30s <= kRotaryRange.high)) rotary_30s = 0;
        if (rotary_30s == 0) counts[Rotary30sLines - TempLines] = 0;
        // -1 means that the file says nothing, and the stored auto_corr is then left alone; 0 and
        // 1 are written.
        int auto_corr = -1;
        if (at[Auto] >= 0 && !trim(field_at(record, at[Auto])).empty())
            auto_corr = read_csv_integer(field_at(record, at[Auto])) != 0 ? 1 : 0;

        // A NUL would cut the name on screen, a control character hide in it.
        if (const std::string damaged = record_refusal(name); !damaged.empty()) {
            add_refused_line(tally,
                             "Coefficients : ligne " + std::to_string(line) + " ignorée (" +
                                 damaged + ").",
                             record_text(record, reader.Sep));
            continue;
        }
        if (name.empty() || temp == kMissingNumber || !kTempRange.holds(temp) ||
            !kRotaryRange.holds(rotary) || !kPushRange.holds(push) || !kPullRange.holds(pull) ||
            !kExponentRange.holds(exponent)) {
            add_refused_line(tally,
                             "Coefficients : ligne " + std::to_string(line) +
                                 " ignorée (valeurs absentes ou hors limites).",
                             record_text(record, reader.Sep));
            continue;
        }

        // Looked up first: an ignored insert would still use up an id.
        std::int64_t id = 0;
        find.reset();
        find.bind(0, name);
        if (find.step()) {
            id = find.int64(0);
        } else if (find.failed()) {
            break;
        } else {
            add.reset();
            add.bind(0, name);
            if (!add.run()) break;
            id = db.last_insert_id();
        }
        find.reset();
        if (id < 1) continue;

        stored.reset();
        stored.bind(0, id);
        bool changed = true;
        bool user_set = false;
        if (stored.step()) {
            user_set = stored.int64(0) == 1;
            // The five differences are summed and compared with a tolerance, so that binary
            // rounding does not count as a change. A coefficient going from 2.50 to 2.51 gives
            // 0.01, well over 0.0005, and is written.
            const double distance =
                std::fabs(stored.real(1) - temp) + std::fabs(stored.real(2) - rotary) +
                std::fabs(stored.real(3) - push) + std::fabs(stored.real(4) - pull) +
                std::fabs(stored.real(5) - exponent);
            changed = distance > 0.0005 || std::fabs(stored.real(11) - rotary_30s) > 0.0005;
            // Columns 6 to 10 of the SELECT hold the counts in the order of the array, so a change
            // to that column list must be followed here.
            for (int c = 0; c < kLineCounts; ++c)
                if (stored.int64(6 + c) != counts[c]) changed = true;
        }
        // Leaves before both updates, so a kept developer's auto_corr stays as well.
        if (user_set && keep) {
            ++kept;
            continue;
        }
        // A user's row is rewritten even when its figures are equal, because this update is also
        // what sets coeff_user back to 0.
        if (changed || user_set) {
            write.reset();
            write.bind_all({temp, rotary, push, pull, exponent, counts[0], counts[1], counts[2],
                            counts[3], counts[4], rotary_30s, id});
            if (!write.run()) break;
            ++updated;
        }
        // Runs even when the coefficients have not changed, and does not add to the updated count.
        if (auto_corr >= 0) {
            write_auto.reset();
            write_auto.bind_all({auto_corr, id});
            if (!write_auto.run()) break;
        }
        if (stored.failed()) break;
    }
    // The breaks above leave no mark of their own, and reaching the end of the text looks the same
    // from here. The failed states of the statements tell the two apart, and a failure skips the
    // commit.
    written = written && !add.failed() && !find.failed() && !stored.failed() && !write.failed() &&
              !write_auto.failed();
    if (!written || !transaction.commit()) {
        add_tally_error(tally, "Coefficients : écriture dans la base impossible (" +
                                   db.last_error() + ").");
        ++tally.FilesFailed;
        return;
    }
    tally.CoeffUpdated += updated;
    tally.CoeffKept += kept;
}

std::optional<std::int64_t> write_coefficients_file(Db& db, const std::string& path) {
    // The query gives rotary_30s before its line count, as the header constant does, while the
    // import's enum has them the other way round. The import finds its columns by header name, so
    // the two orders need not agree.
    return write_query_file(
        db, path, kCoefficientsHeader,
        "SELECT name, temp_coeff_pct, rotary_reduction, push_factor, pull_factor, "
        "dilution_exponent, auto_corr, temp_lines, push_lines, pull_lines, dilution_lines, "
        "rotary_30s, rotary_30s_lines FROM developers ORDER BY name COLLATE NOCASE",
        [](const Stmt& rows) {
            std::string line = csv_text(rows.text(0));
            // Two decimals are kept, so a stored 1.234 goes out as 1.23 and, imported again,
            // differs by 0.004, enough to count as changed.
            for (int c = 1; c <= 5; ++c)
                line += ";" + format_fixed(rows.real(c), 2);
            line += ";" + std::to_string(rows.int64(6));
            for (int c = 7; c <= 10; ++c)
                line += ";" + std::to_string(rows.int64(c));
            // No rotary table: both fields stay empty.
            if (rows.real(11) > 0 && rows.int64(12) > 0)
                line += ";" + format_fixed(rows.real(11), 2) + ";" + std::to_string(rows.int64(12));
            else
                line += ";;";
            return line;
        });
}

} // namespace tempiro
