#include "knowledge/dev_time_store.h"

#include "knowledge/values.h"
#include "storage/db.h"

namespace tempiro {

namespace {

constexpr const char* kLineSelect =
    "SELECT t.id, d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec "
    "FROM dev_times t JOIN films f ON f.id = t.film_id "
    "JOIN developers d ON d.id = t.developer_id ";

DevTimeLine read_line_row(const Stmt& s) {
    DevTimeLine l;
    l.id = s.int64(0);
    l.developer = s.text(1);
    l.film = s.text(2);
    l.dilution = s.text(3);
    l.iso = s.text(4);
    l.temperature_c = s.real(5);
    l.duration_sec = s.int64(6);
    return l;
}

// Only the two name tables may be named; the name still goes through
// quote_identifier like every identifier put into a statement.
bool is_name_table(std::string_view table) {
    return table == "developers" || table == "films";
}

std::string like_pattern(std::string_view filter) {
    return "%" + trim(filter) + "%";
}

} // namespace

std::int64_t get_or_create_name_id(Db& db, std::string_view table, std::string_view name) {
    if (!is_name_table(table)) return 0;
    const std::string t = quote_identifier(table);
    if (!db.execute("INSERT OR IGNORE INTO " + t + " (name) VALUES (?)", {name})) return 0;
    return db.query_int("SELECT id FROM " + t + " WHERE name = ?", {name});
}

std::optional<DevTimeLine> load_line(Db& db, std::int64_t id) {
    Stmt s(db, std::string(kLineSelect) + "WHERE t.id = ?", {id});
    if (!s.step()) return std::nullopt;
    return read_line_row(s);
}

std::int64_t save_line(Db& db, std::int64_t id, const DevTimeLine& line) {
    std::int64_t result = 0;
    const std::int64_t developer_id = get_or_create_name_id(db, "developers", line.developer);
    const std::int64_t film_id = get_or_create_name_id(db, "films", line.film);
    if (developer_id >= 1 && film_id >= 1) {
        if (id == 0) {
            if (db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                           "temperature_c, duration_sec) VALUES (?, ?, ?, ?, ?, ?)",
                           {film_id, developer_id, line.dilution, line.iso, line.temperature_c,
                            line.duration_sec}))
                result = db.last_insert_id();
        } else {
            // A line deleted meanwhile matches no row: that is no success.
            std::int64_t changed = 0;
            if (db.execute_checked("UPDATE dev_times SET film_id = ?, developer_id = ?, "
                                   "dilution = ?, iso = ?, temperature_c = ?, duration_sec = ? "
                                   "WHERE id = ?",
                                   {film_id, developer_id, line.dilution, line.iso,
                                    line.temperature_c, line.duration_sec, id},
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

std::int64_t duplicate_line(Db& db, std::int64_t id) {
    Stmt q(db, "SELECT dilution FROM dev_times WHERE id = ?", {id});
    if (!q.step()) return 0;
    const std::string dilution = q.text(0);
    Stmt ins(db, "INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
                 "duration_sec) SELECT film_id, developer_id, ?, iso, temperature_c, duration_sec "
                 "FROM dev_times WHERE id = ?");
    for (int attempt = 1; attempt <= 50; ++attempt) {
        const std::string suffix =
            attempt == 1 ? " (copie)" : " (copie " + std::to_string(attempt) + ")";
        ins.reset();
        ins.bind_all({trim(dilution + suffix), id});
        if (ins.run()) return db.last_insert_id();
    }
    return 0;
}

bool delete_line(Db& db, std::int64_t id) {
    Transaction t(db);
    return t.ok() && db.execute("DELETE FROM dev_times WHERE id = ?", {id}) &&
           purge_orphan_names(db) && t.commit();
}

std::int64_t find_line_id(Db& db, double temperature_c, std::string_view film,
                          std::string_view developer, std::string_view dilution,
                          std::string_view iso) {
    return db.query_int("SELECT t.id FROM dev_times t JOIN films f ON f.id = t.film_id "
                        "JOIN developers d ON d.id = t.developer_id WHERE f.name = ? AND "
                        "d.name = ? AND t.dilution = ? AND t.iso = ? AND "
                        "ABS(t.temperature_c - ?) < 0.001",
                        {film, developer, dilution, iso, temperature_c});
}

void update_line_duration(Db& db, std::int64_t id, std::int64_t seconds) {
    db.execute("UPDATE dev_times SET duration_sec = ? WHERE id = ?", {seconds, id});
}

bool purge_orphan_names(Db& db) {
    return db.execute("DELETE FROM films WHERE id NOT IN (SELECT film_id FROM dev_times)") &&
           db.execute("DELETE FROM developers WHERE id NOT IN (SELECT developer_id FROM "
                      "dev_times)");
}

std::vector<DevTimeLine> list_lines(Db& db, std::string_view filter) {
    const std::string pattern = like_pattern(filter);
    Stmt s(db,
           std::string(kLineSelect) + "WHERE f.name LIKE ? OR d.name LIKE ? "
                                      "ORDER BY d.name, f.name, t.dilution, t.temperature_c",
           {pattern, pattern});
    std::vector<DevTimeLine> out;
    while (s.step())
        out.push_back(read_line_row(s));
    return out;
}

std::vector<DevTimeLine> other_lines(Db& db, const DevTimeLine& base) {
    Stmt s(db,
           std::string(kLineSelect) +
               "WHERE f.name = ? AND d.name = ? AND t.iso = ? AND "
               "ABS(t.temperature_c - ?) < 0.001 AND t.id <> ? ORDER BY t.dilution",
           {base.film, base.developer, base.iso, base.temperature_c, base.id});
    std::vector<DevTimeLine> out;
    while (s.step())
        out.push_back(read_line_row(s));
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

LineChooser fill_line_chooser(Db& db, std::int64_t developer_id, std::string_view filter,
                              std::int64_t select_id) {
    LineChooser out;
    if (developer_id < 1) return out;
    Stmt s(db,
           std::string(kLineSelect) + "WHERE t.developer_id = ? AND f.name LIKE ? "
                                      "ORDER BY f.name, t.dilution, t.temperature_c",
           {developer_id, like_pattern(filter)});
    while (s.step()) {
        DevTimeLine l = read_line_row(s);
        if (l.id == select_id) out.selected = static_cast<int>(out.rows.size());
        out.rows.push_back({l.id, l.film, l.dilution, l.iso,
                            format_temperature(l.temperature_c) + " °C",
                            format_duration(l.duration_sec)});
    }
    return out;
}

} // namespace tempiro
