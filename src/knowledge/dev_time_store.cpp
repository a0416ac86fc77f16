/*
 * Keeps development times in the SQLite table dev_times, whose rows point by id to the films and
 * developers tables. Saving a line creates the names it needs, and saving or deleting one then
 * removes names that no line uses. Each line has a source text and a user mark; changing an
 * imported figure sets the mark, and a later import of published figures leaves such a line alone.
 * Full reads share one SELECT and one row reader. Searches fetch rows, match names and sort in
 * C++, and feed both the plain lists and the line chooser, whose developers must be filled before
 * its rows.
 */
#include "knowledge/dev_time_store.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sqlite3.h>
#include <unordered_map>

#include "base/list_order.h"
#include "base/name_search.h"
#include "base/ui_numbers.h"
#include "base/values.h"
#include "base/wall_time.h"
#include "knowledge/name_aliases.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// Every statement that adds a line writes these columns, in this order,
// followed by `values`.
std::string insert_line_sql(std::string_view values) {
    // The text is pasted into the statement as it stands, so it must be fixed SQL with
    // placeholders, never user input. The file and import day are not among the columns, so lines
    // added this way do not name an import file of their own.
    return "INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
           "duration_sec, source, user_modified) " +
           std::string(values);
}

// Every read of lines selects a line's columns and its two ids, as
// read_line_row reads them.
constexpr const char* kLineSelect =
    "SELECT t.id, d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec, "
    "t.source, t.user_modified, t.source_file, t.imported_on, t.developer_id, t.film_id "
    "FROM dev_times t JOIN films f ON f.id = t.film_id JOIN developers d ON d.id = t.developer_id ";

// Carries the two ids beside the names, so that searching and ranking can group lines by number.
struct LineRow : StoredLine {
    std::int64_t developer_id = 0, film_id = 0;
};

// The argument order is the column order of kLineSelect. search_lines also reads some columns by
// index, so a column inserted in the middle of the SELECT shifts both places. The statement must
// already stand on a row.
LineRow read_line_row(Stmt& s) {
    LineRow r;
    DevTimeLine& l = r.line;
    s.read_into(l.id, l.developer, l.film, l.dilution, l.iso, l.temperature_c, l.duration_sec,
                r.source.text, r.source.user, r.origin.file, r.origin.imported_on, r.developer_id,
                r.film_id);
    return r;
}

// Only the two name tables may be named; the name still goes through
// quote_identifier like every identifier put into a statement.
bool is_name_table(std::string_view table) {
    return table == "developers" || table == "films";
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The SQL that marks the row being updated as the user's when `changed`
// holds, with user_source of its old source; the prefix is parameter
// `prefix`. SET reads the old values whatever its order.
std::string mark_numbered(const std::string& changed, int prefix) {
    // Numbered parameters let the condition appear twice in the statement while its values are
    // bound once. A row already marked as the user's keeps its source, so the prefix is not
    // stacked by a second edit.
    const std::string p = "?" + std::to_string(prefix);
    return "source = CASE WHEN (" + changed + ") AND user_modified = 0 AND source <> '' THEN " + p +
           " || source ELSE source END, user_modified = CASE WHEN (" + changed +
           ") THEN 1 ELSE user_modified END";
}

} // namespace

// The insert is ignored when the name exists, and the id is then read back; the last inserted id
// would be wrong in that case. A table name cannot be a bound parameter, hence the check against
// the two permitted names. 0 means a table not permitted or a failed insert.
std::int64_t get_or_create_name_id(Db& db, std::string_view table, std::string_view name) {
    if (!is_name_table(table)) return 0;
    const std::string t = quote_identifier(table);
    if (!db.execute("INSERT OR IGNORE INTO " + t + " (name) VALUES (?)", {name})) return 0;
    return db.query_int("SELECT id FROM " + t + " WHERE name = ?", {name});
}

// The inner joins mean a line is found only if its film and developer rows exist as well.
std::optional<StoredLine> load_stored_line(Db& db, std::int64_t id) {
    Stmt s(db, std::string(kLineSelect) + "WHERE t.id = ?", {id});
    if (!s.step()) return std::nullopt;
    return read_line_row(s);
}

std::optional<DevTimeLine> load_line(Db& db, std::int64_t id) {
    std::optional<StoredLine> stored = load_stored_line(db, id);
    if (!stored) return std::nullopt;
    return std::move(stored->line);
}

// Id 0 inserts, another id updates that line; the return value is the stored id, or 0 on failure.
// The names come first because the line needs their ids. A new line has an empty source and the
// user mark, which source_label shows as typed in.
std::int64_t save_line(Db& db, std::int64_t id, const DevTimeLine& line) {
    std::int64_t result = 0;
    const std::int64_t developer_id = get_or_create_name_id(db, "developers", line.developer);
    const std::int64_t film_id = get_or_create_name_id(db, "films", line.film);
    if (developer_id >= 1 && film_id >= 1) {
        if (id == 0) {
            if (db.execute(insert_line_sql("VALUES (?, ?, ?, ?, ?, ?, '', 1)"),
                           {film_id, developer_id, line.dilution, line.iso, line.temperature_c,
                            line.duration_sec}))
                result = db.last_insert_id();
        } else {
            // A line deleted meanwhile matches no row: that is no success.
            std::int64_t changed = 0;
            // IS NOT treats NULL as an ordinary value, where <> would yield NULL and hide a
            // change. Saving a line with nothing altered therefore keeps its source and mark.
            const std::string differs =
                "film_id IS NOT ?1 OR developer_id IS NOT ?2 OR dilution IS NOT ?3 OR iso IS "
                "NOT ?4 OR temperature_c IS NOT ?5 OR duration_sec IS NOT ?6";
            // Parameters 1 to 6 serve both the comparison and the assignment, 7 is the id and 8
            // the prefix, so the list of values below has to keep this order.
            const std::string sql = "UPDATE dev_times SET " + mark_numbered(differs, 8) +
                                    ", film_id = ?1, developer_id = ?2, dilution = ?3, iso = ?4, "
                                    "temperature_c = ?5, duration_sec = ?6 WHERE id = ?7";
            // SQLite counts a row that the WHERE clause matched even if its values stay equal, so
            // saving an unchanged line still returns its id.
            if (db.execute_checked(sql,
                                   {film_id, developer_id, line.dilution, line.iso,
                                    line.temperature_c, line.duration_sec, id, kUserSourcePrefix},
                                   &changed) &&
                changed > 0)
                result = id;
        }
    }
    // Also after a failure: names created for a line that could not be
    // stored would otherwise linger in the lists.
    purge_orphan_names(db);
    return result;
}

// A line is unique by film, developer, dilution, ISO and temperature, so the copy needs another
// dilution text: "1+1" becomes "1+1 (copie)", then "1+1 (copie 2)" and so on. The parenthesis also
// keeps the copy out of table_dilution_exponent. Returns 0 when the id is unknown or all 50
// attempts fail.
std::int64_t duplicate_line(Db& db, std::int64_t id) {
    Stmt q(db, "SELECT dilution FROM dev_times WHERE id = ?", {id});
    if (!q.step()) return 0;
    const std::string dilution = q.text(0);
    // The copy is the user's line, made from the original's figure.
    Stmt ins(db, insert_line_sql("SELECT film_id, developer_id, ?1, iso, temperature_c, "
                                 "duration_sec, CASE WHEN user_modified = 0 AND source <> '' "
                                 "THEN ?3 || source ELSE source END, 1 FROM dev_times "
                                 "WHERE id = ?2"));
    for (int attempt = 1; attempt <= 50; ++attempt) {
        const std::string suffix =
            attempt == 1 ? " (copie)" : " (copie " + std::to_string(attempt) + ")";
        // SQLite refuses new bindings on a statement that has run and was not reset, and this one
        // is used again for each attempt.
        ins.reset();
        ins.bind_all({trim(dilution + suffix), id, kUserSourcePrefix});
        if (ins.run()) return db.last_insert_id();
    }
    return 0;
}

// The line and the names it leaves unused go in one transaction, and a failed step ends the chain
// before the commit. An id that matches no row is not an error for DELETE, so it does not make the
// result false.
bool delete_line(Db& db, std::int64_t id) {
    Transaction t(db);
    return t.ok() && db.execute("DELETE FROM dev_times WHERE id = ?", {id}) &&
           purge_orphan_names(db) && t.commit();
}

// Temperatures are floating point, so they match within 0.001 while the texts must match exactly.
// The four text arguments share one type, and the compiler will not notice a swapped pair.
std::int64_t find_line_id(Db& db, double temperature_c, std::string_view film,
                          std::string_view developer, std::string_view dilution,
                          std::string_view iso) {
    return db.query_int("SELECT t.id FROM dev_times t JOIN films f ON f.id = t.film_id "
                        "JOIN developers d ON d.id = t.developer_id WHERE f.name = ? AND "
                        "d.name = ? AND t.dilution = ? AND t.iso = ? AND "
                        "ABS(t.temperature_c - ?) < 0.001",
                        {film, developer, dilution, iso, temperature_c});
}

// Writing the duration the line already has leaves its source and mark alone; another value makes
// the figure the user's, as save_line does.
void update_line_duration(Db& db, std::int64_t id, std::int64_t seconds) {
    db.execute("UPDATE dev_times SET " + mark_numbered("duration_sec IS NOT ?1", 3) +
                   ", duration_sec = ?1 WHERE id = ?2",
               {seconds, id, kUserSourcePrefix});
}

// Must not run between get_or_create_name_id and the insert of the line: a name just created has
// no line yet and would be deleted.
bool purge_orphan_names(Db& db) {
    return db.execute("DELETE FROM films WHERE id NOT IN (SELECT film_id FROM dev_times)") &&
           db.execute("DELETE FROM developers WHERE id NOT IN (SELECT developer_id FROM "
                      "dev_times)");
}

namespace {

struct FoundLine : LineRow {
    NameMatch match;
};

// What a match depends on. Lines that differ only in dilution, temperature or time share a key, so
// their names are matched once.
struct ComboKey {
    std::int64_t developer, film;
    std::string iso;
    bool operator==(const ComboKey&) const = default;
};
struct ComboHash {
    size_t operator()(const ComboKey& k) const {
        return (std::hash<std::int64_t>()(k.developer) * 31 + std::hash<std::int64_t>()(k.film)) *
                   31 +
               std::hash<std::string>()(k.iso);
    }
};

// The names of a kind, sorted as people count, as ranks: sorting many lines
// then compares numbers, not texts.
std::unordered_map<std::int64_t, int>
name_ranks(const std::vector<std::pair<std::int64_t, std::string_view>>& names) {
    // Sorts a copy and keeps just ids and positions, so the texts behind the views need to live no
    // longer than this call.
    std::vector<std::pair<std::int64_t, std::string_view>> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return natural_compare(a.second, b.second) < 0; });
    std::unordered_map<std::int64_t, int> out;
    for (size_t i = 0; i < sorted.size(); ++i)
        out.emplace(sorted[i].first, static_cast<int>(i));
    return out;
}

// The lines of one developer (0: all) the filter finds, best first, then by
// developer, film, dilution (its share of water), ISO and temperature. With
// by_developer the developer's name counts too.
std::vector<FoundLine> search_lines(Db& db, std::string_view filter, std::int64_t developer_id,
                                    bool by_developer) {
    // An empty filter gives each line the same tier, so nothing is dropped and the order falls to
    // names, dilution, ISO and temperature.
    const NameQuery query(trim(filter), kNameAliases);
    // The filter is applied in C++: names are matched the way people type
    // them, which no LIKE does.
    Stmt s = developer_id > 0
                 ? Stmt(db, std::string(kLineSelect) + "WHERE t.developer_id = ?", {developer_id})
                 : Stmt(db, kLineSelect);
    // Each film, developer and ISO text is turned into a search key at most once per call, however
    // many rows repeat it.
    std::unordered_map<std::int64_t, NameKey> developer_keys, film_keys;
    std::unordered_map<std::string, NameKey> iso_keys;
    std::unordered_map<ComboKey, NameMatch, ComboHash> matches;
    std::vector<FoundLine> out;
    MatchTier best = MatchTier::None;
    const NameKey none;
    while (s.step()) {
        const std::int64_t dev = s.int64(11), film = s.int64(12);
        NameMatch m;
        m.tier = MatchTier::Whole;
        if (!query.empty()) {
            // With the developer's name out of play its id is set to 0, which lets lines of
            // different developers share one result.
            ComboKey key{by_developer ? dev : 0, film, s.text(4)};
            auto found = matches.find(key);
            if (found == matches.end()) {
                // try_emplace reports whether the entry is new, and the key is computed in that
                // case alone.
                auto fk = film_keys.try_emplace(film);
                if (fk.second) fk.first->second = name_key(s.text(2));
                auto ik = iso_keys.try_emplace(key.iso);
                if (ik.second) ik.first->second = name_key(key.iso);
                const NameKey* developer_key = &none;
                if (by_developer) {
                    auto dk = developer_keys.try_emplace(dev);
                    if (dk.second) dk.first->second = name_key(s.text(1));
                    developer_key = &dk.first->second;
                }
                const NameKey* names[] = {&fk.first->second, developer_key, &ik.first->second};
                // The key can be moved here because the names point into the maps, not into it.
                found = matches.emplace(std::move(key), query.match_any(names)).first;
            }
            m = found->second;
            if (!m) continue;
        }
        best = std::max(best, m.tier);
        out.push_back(FoundLine{read_line_row(s), m});
    }
    // Has to wait until the last row was read: which matches are kept depends on the best tier
    // found, and a later row can raise it.
    std::erase_if(out, [best](const FoundLine& f) { return !keeps_match(f.match, best); });

    // The views point into the strings held by `out`, so `out` must not be changed or moved from
    // until the ranks are built.
    std::vector<std::pair<std::int64_t, std::string_view>> developers, films;
    {
        std::unordered_map<std::int64_t, bool> seen_d, seen_f;
        for (const FoundLine& f : out) {
            if (seen_d.emplace(f.developer_id, true).second)
                developers.emplace_back(f.developer_id, f.line.developer);
            if (seen_f.emplace(f.film_id, true).second) films.emplace_back(f.film_id, f.line.film);
        }
    }
    const auto dev_rank = name_ranks(developers), film_rank = name_ranks(films);
    // Sort values worked out once per line, so that a dilution is not parsed again at each
    // comparison.
    struct Order {
        int developer, film;
        double dilution;
        bool has_dilution;
        double temperature;
    };
    std::vector<Order> keys;
    keys.reserve(out.size());
    for (const FoundLine& f : out) {
        const std::optional<double> share = dilution_water_share(f.line.dilution);
        keys.push_back({dev_rank.at(f.developer_id), film_rank.at(f.film_id), share.value_or(0),
                        share.has_value(), f.line.temperature_c});
    }
    // Sorts positions instead of the rows, which hold many strings and are moved once at the end.
    // The sort is stable, so full ties keep the order in which the database returned them.
    std::vector<size_t> order(out.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Asked in both directions: the next criterion counts only when neither match is better,
        // which keeps the ordering consistent for the sort.
        if (better_match(out[a].match, out[b].match)) return true;
        if (better_match(out[b].match, out[a].match)) return false;
        const Order &x = keys[a], &y = keys[b];
        if (x.developer != y.developer) return x.developer < y.developer;
        if (x.film != y.film) return x.film < y.film;
        if (x.has_dilution != y.has_dilution) return x.has_dilution;
        if (x.dilution != y.dilution) return x.dilution < y.dilution;
        if (int c = natural_compare(out[a].line.dilution, out[b].line.dilution)) return c < 0;
        if (int c = compare_cells(CellOrder::Number, out[a].line.iso, out[b].line.iso))
            return c < 0;
        return x.temperature < y.temperature;
    });
    std::vector<FoundLine> sorted;
    sorted.reserve(out.size());
    for (size_t i : order)
        sorted.push_back(std::move(out[i]));
    return sorted;
}

} // namespace

// The sources, and the origins when asked for, run parallel to the returned lines: the same index
// belongs to the same line. Both are cleared first, so a caller can reuse its vectors.
std::vector<DevTimeLine> list_lines(Db& db, std::string_view filter,
                                    std::vector<LineSource>& sources,
                                    std::vector<LineOrigin>* origins) {
    std::vector<FoundLine> found = search_lines(db, filter, 0, true);
    std::vector<DevTimeLine> out;
    out.reserve(found.size());
    sources.clear();
    if (origins) origins->clear();
    for (FoundLine& f : found) {
        out.push_back(std::move(f.line));
        sources.push_back(std::move(f.source));
        if (origins) origins->push_back(std::move(f.origin));
    }
    return out;
}

// Matches the developer's name exactly, without the search rules, and returns the lines in id
// order with their sources at the same index.
std::vector<DevTimeLine> developer_lines(Db& db, std::string_view developer,
                                         std::vector<LineSource>& sources) {
    Stmt s(db, std::string(kLineSelect) + "WHERE d.name = ? ORDER BY t.id", {developer});
    std::vector<DevTimeLine> out;
    sources.clear();
    while (s.step()) {
        LineRow r = read_line_row(s);
        out.push_back(std::move(r.line));
        sources.push_back(std::move(r.source));
    }
    return out;
}

std::vector<DevTimeLine> list_lines(Db& db, std::string_view filter) {
    std::vector<LineSource> sources;
    return list_lines(db, filter, sources);
}

LineSource load_line_source(Db& db, std::int64_t id) {
    Stmt s(db, "SELECT source, user_modified FROM dev_times WHERE id = ?", {id});
    if (!s.step()) return {};
    return {s.text(0), s.int64(1) != 0};
}

LineOrigin load_line_origin(Db& db, std::int64_t id) {
    Stmt s(db, "SELECT source_file, imported_on FROM dev_times WHERE id = ?", {id});
    if (!s.step()) return {};
    return {s.text(0), s.int64(1)};
}

// Stores text and mark as given and adds no prefix; a caller that turns a published source into
// the user's gets the right value from user_source.
void set_line_source(Db& db, std::int64_t id, const LineSource& source) {
    db.execute("UPDATE dev_times SET source = ?, user_modified = ? WHERE id = ?",
               {source.text, static_cast<std::int64_t>(source.user ? 1 : 0), id});
}

std::string source_label(const LineSource& source) {
    if (!source.text.empty()) return source.text;
    return source.user ? kTypedSource : kUnknownSource;
}

std::string source_label(const LineSource& source, const LineOrigin& from) {
    // The user's own figures came from no file, whatever their basis did.
    if (source.user) return source_label(source);
    std::string origin;
    // The import day is shown only together with a file, and left out when it is 0. With both a
    // source text and a file, the file follows the text in parentheses; with neither, the line is
    // labelled as of unknown source.
    if (!from.file.empty()) {
        origin = "fichier « " + from.file + " »";
        if (from.imported_on > 0) {
            const WallParts d = wall_parts(from.imported_on);
            char day[32];
            std::snprintf(day, sizeof day, "%02d/%02d/%04d", d.day, d.month, d.year);
            origin += std::string(", importé le ") + day;
        }
    }
    if (!source.text.empty())
        return origin.empty() ? source.text : source.text + " (" + origin + ")";
    return origin.empty() ? std::string(kUnknownSource) : origin;
}

// The C++ counterpart of mark_numbered, and the two must follow the same rule: a published source
// gains the prefix, while an empty one or one already the user's gets just the mark. Applying it
// twice therefore adds one prefix.
LineSource user_source(const LineSource& basis) {
    if (basis.text.empty() || basis.user) return {basis.text, true};
    return {kUserSourcePrefix + basis.text, true};
}

// Writes a typed line as a word instead of an empty field, so that source_from_file can restore
// the mark. Without it the line would come back as a published one with no source.
std::string source_for_file(const LineSource& source) {
    if (source.text.empty() && source.user) return kTypedSource;
    return source.text;
}

LineSource source_from_file(std::string_view field) {
    const std::string text = trim(field);
    // The lower-cased field is compared with the constant as it stands, so this works only while
    // kTypedSource is itself in lower case.
    if (unicode_lower(text) == kTypedSource) return {"", true};
    // The prefix stays in the text and sets the mark, in line with what user_source builds. The
    // second test accepts the words in other capitals as well.
    if (starts_with(text, kUserSourcePrefix) ||
        starts_with(unicode_lower(text), "modifié par vous"))
        return {text, true};
    return {text, false};
}

namespace {

// A constraint or a trigger turned the statement away: the line's data,
// not the base, is at fault.
bool refused_by_a_rule(Db& db) {
    // SQLite keeps the primary code in the low byte of an extended one: a unique violation, 2067,
    // gives 19, the constraint code. Ask right after the failing statement, since a later call on
    // the same connection replaces the code.
    return (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_CONSTRAINT;
}

} // namespace

// Insert first and look at the stored line only when there is one: a first
// import runs one statement per line.
PublishedLineWriter::PublishedLineWriter(Db& db)
    : db_(db), add_(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                        "temperature_c, duration_sec, source, user_modified, source_file, "
                        "imported_on) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
                        "(film_id, developer_id, dilution, iso, temperature_c) DO NOTHING"),
      stored_(db, "SELECT id, duration_sec, source, user_modified FROM dev_times WHERE "
                  "film_id = ? AND developer_id = ? AND dilution = ? AND iso = ? AND "
                  "temperature_c = ?"),
      update_(db, "UPDATE dev_times SET duration_sec = ?, source = ?, user_modified = ?, "
                  "source_file = ?, imported_on = ? WHERE id = ?") {}

// Tries the insert, and on a conflict reads the stored line and decides between keeping, leaving
// or updating it. Refused means the line's own data broke a rule, so an import can tell it from
// Failed, a trouble of the base. The writer's statements are prepared once and so reset before
// each use.
PublishedWrite upsert_published_line(PublishedLineWriter& w, const PublishedLine& line) {
    const LineSource source = line.source.value_or(LineSource{});
    const auto user = [](const LineSource& s) { return static_cast<std::int64_t>(s.user); };
    w.add_.reset();
    w.add_.bind_all({line.film_id, line.developer_id, line.dilution, line.iso, line.temperature_c,
                     line.duration_sec, source.text, user(source), line.file, line.imported_on});
    if (!w.add_.run())
        return refused_by_a_rule(w.db_) ? PublishedWrite::Refused : PublishedWrite::Failed;
    // A conflict is no error under DO NOTHING; a count of 0 is the only sign of it. It must be
    // read before another statement changes a row on this connection.
    if (sqlite3_changes64(w.db_.handle()) > 0) return PublishedWrite::Added;

    w.stored_.reset();
    w.stored_.bind_all(
        {line.film_id, line.developer_id, line.dilution, line.iso, line.temperature_c});
    // The conflict showed that a row with this key exists, so finding none is treated as a
    // failure.
    if (!w.stored_.step()) return PublishedWrite::Failed;
    const std::int64_t id = w.stored_.int64(0);
    const std::int64_t old_time = w.stored_.int64(1);
    const LineSource old_source{w.stored_.text(2), w.stored_.int64(3) != 0};
    // The user's own figures win over any file but one of the user's own.
    if (old_source.user && !source.user) return PublishedWrite::Kept;
    const bool same_time = old_time == line.duration_sec;
    // A file that names no source does not erase the stored one as long as the time agrees. With
    // 360 s stored, an incoming 360 s without a source leaves the line unchanged, while 390 s
    // replaces both the time and the source, because the old source no longer backs the figure.
    const LineSource& next = !line.source && same_time ? old_source : source;
    // An unchanged line keeps the file and day it came with: they say
    // where its figures were read.
    if (same_time && next == old_source) return PublishedWrite::Unchanged;

    w.update_.reset();
    w.update_.bind_all({line.duration_sec, next.text, user(next), line.file, line.imported_on, id});
    if (!w.update_.run())
        return refused_by_a_rule(w.db_) ? PublishedWrite::Refused : PublishedWrite::Failed;
    return PublishedWrite::Updated;
}

// Supplies the neighbours for fill_from_base_line: same film, developer, ISO and temperature,
// without the base itself and without the user's own lines, so factors rest on published figures.
// The order by dilution matters to published_time_at, which keeps the last match.
std::vector<DevTimeLine> other_lines(Db& db, const DevTimeLine& base) {
    Stmt s(db,
           std::string(kLineSelect) +
               "WHERE f.name = ? AND d.name = ? AND t.iso = ? AND "
               "ABS(t.temperature_c - ?) < 0.001 AND t.id <> ? AND t.user_modified = 0 "
               "ORDER BY t.dilution",
           {base.film, base.developer, base.iso, base.temperature_c, base.id});
    std::vector<DevTimeLine> out;
    while (s.step())
        out.push_back(read_line_row(s).line);
    return out;
}

std::vector<std::pair<std::int64_t, std::string>> list_names(Db& db, std::string_view table) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    if (!is_name_table(table)) return out;
    Stmt s(db, "SELECT id, name FROM " + quote_identifier(table) + " ORDER BY name");
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

// Fills the rows and the selection, not the developers. The early return is needed because
// search_lines reads developer 0 as all developers. If the filter hides select_id, the selection
// keeps its default.
LineChooser fill_line_chooser(Db& db, std::int64_t developer_id, std::string_view filter,
                              std::int64_t select_id) {
    LineChooser out;
    if (developer_id < 1) return out;
    for (const FoundLine& f : search_lines(db, filter, developer_id, true)) {
        const DevTimeLine& l = f.line;
        // Taken before the row is added, so the current size is the index the row is about to get.
        if (l.id == select_id) out.selected = static_cast<int>(out.rows.size());
        out.rows.push_back({l.id, l.film, l.dilution, l.iso,
                            format_temperature_ui(l.temperature_c) + " °C",
                            format_duration(l.duration_sec), source_label(f.source, f.origin)});
    }
    return out;
}

// An index outside the list, such as the -1 of an empty one, gives 0, for which fill_line_chooser
// returns no rows.
std::int64_t chosen_developer_id(const LineChooser& c) {
    if (c.developer_index < 0 || c.developer_index >= static_cast<int>(c.developers.size()))
        return 0;
    return c.developers[static_cast<size_t>(c.developer_index)].first;
}

std::int64_t chosen_line_id(const LineChooser& c) {
    if (c.selected < 0 || c.selected >= static_cast<int>(c.rows.size())) return 0;
    return c.rows[static_cast<size_t>(c.selected)].id;
}

// Falls back to the first developer when the wanted id is no longer in the list, and to -1 when
// the list is empty. The rows still belong to the previous choice until refill_line_rows is
// called.
void refill_line_developers(Db& db, LineChooser& c, std::int64_t developer_id) {
    c.developers = list_names(db, "developers");
    c.developer_index = c.developers.empty() ? -1 : 0;
    for (size_t i = 0; i < c.developers.size(); ++i)
        if (c.developers[i].first == developer_id) c.developer_index = static_cast<int>(i);
}

// Takes the developer and the film filter from the chooser itself, so both must be up to date.
// Only rows and selection are replaced, since the fresh chooser has no developers to offer.
void refill_line_rows(Db& db, LineChooser& c, std::int64_t select_id) {
    LineChooser fresh = fill_line_chooser(db, chosen_developer_id(c), c.film_filter, select_id);
    c.rows = std::move(fresh.rows);
    c.selected = fresh.selected;
}

} // namespace tempiro
