/*
 * Seeds the inherited database with developers, films and development times before a test runs,
 * and keeps the new row ids in members for the test to use. Developers are resolved first because
 * add_line takes a developer id but a film name.
 */
#pragma once
// The scenario fixture with two developers, two films and a few published
// times, as the editor and the wizard choose from them.
#include <string>

#include "scenario_fixture.h"

namespace tempiro::test {

struct LinesFixture : ScenarioFixture {
    // D76: HP5+ 1+1 13:00, HP5+ Stock 08:00, Tri-X 1+1 10:00; Rodinal: HP5+ 1+25 06:00.
    std::int64_t d76 = 0, rodinal = 0;
    std::int64_t hp5_11 = 0, hp5_stock = 0, trix_11 = 0, hp5_rodinal = 0;

    void SetUp() override {
        ScenarioFixture::SetUp();
        d76 = name_id("developers", "D76");
        rodinal = name_id("developers", "Rodinal");
        // Durations are stored in seconds, so 13:00 becomes 13 * 60 = 780.
        hp5_11 = add_line("HP5+", d76, "1+1", "400", 20, 780);
        hp5_stock = add_line("HP5+", d76, "Stock", "400", 20, 480);
        trix_11 = add_line("Tri-X", d76, "1+1", "400", 20, 600);
        hp5_rodinal = add_line("HP5+", rodinal, "1+25", "400", 20, 360);
    }

    // Get-or-create: the insert is skipped only where a uniqueness constraint on name rejects it,
    // and the select then returns the id either way. A table name cannot be a bound parameter,
    // hence the quoting.
    std::int64_t name_id(const std::string& table, const std::string& name) {
        db.execute("INSERT OR IGNORE INTO " + quote_identifier(table) + " (name) VALUES (?)",
                   {name});
        return db.query_int("SELECT id FROM " + quote_identifier(table) + " WHERE name = ?",
                            {name});
    }
    std::int64_t add_line(const std::string& film, std::int64_t developer,
                          const std::string& dilution, const std::string& iso, double temp,
                          int seconds) {
        const std::int64_t f = name_id("films", film);
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, "
                   "temperature_c, duration_sec) VALUES (?, ?, ?, ?, ?, ?)",
                   {f, developer, dilution, iso, temp, seconds});
        // Read straight after the dev_times insert, since name_id may itself have inserted a film
        // earlier.
        return db.last_insert_id();
    }
    // An unknown scenario id matches no row and changes nothing.
    void link_line(std::int64_t scenario, std::int64_t line) {
        db.execute("UPDATE developments SET dev_time_id = ? WHERE id = ?", {line, scenario});
    }
};

} // namespace tempiro::test
