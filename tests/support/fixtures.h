#pragma once
// The fixtures of the headless suite, smallest first: a database in a temp
// folder; the seams' doubles and the Services over them; the timer's and
// the display's state beside those. Each test takes the smallest it needs;
// only the tests of app/ build the whole run (app_fixture.h).
#include <gtest/gtest.h>
#include <string>

#include "display/display_state.h"
#include "fakes.h"
#include "scripted_dialogs.h"
#include "seams/services.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "temp_dir.h"
#include "timer/timer_state.h"

namespace tempiro::test {

// A fresh database file in a temp folder, and the places of a run there.
struct DbFixture : ::testing::Test {
    TempDir dir;
    Db db;
    Places places;

    void SetUp() override {
        places.home = dir.path;
        places.data_folder = dir.path;
        places.database = dir.file("Tempiro.db");
        places.program_folder = dir.path;
        places.resources = dir.file("resources");
        ASSERT_TRUE(open_database(db, places.database).ok);
    }
};

// The doubles of every seam, on that database.
struct ServicesFixture : DbFixture {
    FakeClock clock;
    RecordingSounds sounds;
    ScriptedDialogs dialogs;
    FakeWindows windows;
    RecordingKeepAwake awake;
    Services sv{db, clock, sounds, dialogs, windows, awake};
};

// The timer's and the display's state, as the program holds them.
struct RunFixture : ServicesFixture {
    TimerState timer;
    DisplayState display;
};

} // namespace tempiro::test
