#pragma once
// The timer's state on a database holding only the scenarios a test adds,
// and the helpers to run the timer's 100 ms passes on the fake clock.
#include <string>
#include <vector>

#include "domain/records.h"
#include "seams/clock.h"
#include "storage/db.h"
#include "support/fixtures.h"
#include "timer/engine.h"
#include "timer/timer_state.h"

namespace tempiro::test {

inline StepDef step(std::string label, int seconds, int kind = KindOther,
                    AgitationPlan plan = AgitationPlan{}) {
    return StepDef{std::move(label), seconds, kind, plan};
}

struct NewScenario {
    std::string name;
    std::vector<StepDef> steps;
    int sort_order = 10;
    ProcKind proc_kind = ProcKind::Development;
    double target_temp = 0;
    std::int64_t dev_time_id = 0;
};

struct TimerFixture : RunFixture {
    // The state the helpers run: the fixture's own, or the one of a whole
    // run that a derived fixture holds.
    TimerState* run = &timer;

    void SetUp() override {
        RunFixture::SetUp();
        // The sample scenario of a new database would only get in the way.
        db.execute("DELETE FROM developments");
    }

    std::int64_t add_scenario(const NewScenario& sc) {
        db.execute("INSERT INTO developments (name, sort_order, proc_kind, target_temp, "
                   "dev_time_id) VALUES (?, ?, ?, ?, ?)",
                   {sc.name, sc.sort_order, stored_number(sc.proc_kind), sc.target_temp,
                    sc.dev_time_id > 0 ? Param(sc.dev_time_id) : Param(nullptr)});
        std::int64_t id = db.last_insert_id();
        int pos = 1;
        for (const auto& s : sc.steps)
            db.execute("INSERT INTO steps (development_id, position, label, duration_sec, "
                       "agit_mode, agit_init_sec, agit_every_sec, agit_dur_sec, "
                       "agit_mid_sec, kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, pos++, s.Label, s.DurationSec, stored_number(s.Agit.Mode),
                        s.Agit.InitSec, s.Agit.EverySec, s.Agit.DurSec, s.Agit.MidSec, s.Kind});
        return id;
    }

    // A dev-time line: developer, film, dilution, temperature.
    std::int64_t add_line(const std::string& developer, const std::string& film,
                          const std::string& dilution, double temp, int seconds) {
        db.execute("INSERT OR IGNORE INTO developers (name) VALUES (?)", {developer});
        db.execute("INSERT OR IGNORE INTO films (name) VALUES (?)", {film});
        db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, temperature_c, "
                   "duration_sec) VALUES ((SELECT id FROM films WHERE name = ?), "
                   "(SELECT id FROM developers WHERE name = ?), ?, ?, ?)",
                   {film, developer, dilution, temp, seconds});
        return db.last_insert_id();
    }

    // Adds the scenario and makes it the current one.
    std::int64_t load(const NewScenario& sc) {
        std::int64_t id = add_scenario(sc);
        EXPECT_TRUE(select_scenario_by_id(sv, *run, id));
        return id;
    }

    void pass() { countdown_pass(sv, *run); }
    // Lets time run with a pass every 100 ms, as the main loop does.
    void run_ms(std::int64_t ms) {
        for (std::int64_t done = 0; done < ms; done += 100) {
            clock.advance_ms(std::min<std::int64_t>(100, ms - done));
            pass();
        }
    }
    void run_s(std::int64_t s) { run_ms(s * 1000); }

    RunStep& at(int i) { return run->steps.at(static_cast<size_t>(i)); }
    std::int64_t count(const std::string& sql) { return db.query_int(sql); }
};

} // namespace tempiro::test
