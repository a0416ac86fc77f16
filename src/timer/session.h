#pragma once
// What the countdown works on: the database, the engine, the information
// line and the seams it talks through. The program's context (app/) is this
// session plus what only the composition root knows (folders, the lock,
// the windows); everything in timer/ takes the session alone.
#include <cstdint>
#include <functional>
#include <string>

#include "storage/db.h"
#include "timer/engine.h"

namespace tempiro {

struct Clock;
struct Sounds;
struct Dialogs;

// A text on the information line of the main display, for 3 seconds.
struct StatusMessage {
    std::string text;
    std::int64_t shown_at_tick = 0;
    bool visible(std::int64_t now_tick) const {
        return !text.empty() && now_tick - shown_at_tick < 3000;
    }
};

struct TimerSession {
    TimerSession(Clock& c, Sounds& s, Dialogs& d) : clock(c), sounds(s), dialogs(d) {}
    TimerSession(const TimerSession&) = delete;
    TimerSession& operator=(const TimerSession&) = delete;

    Db db;
    TimerEngine timer;
    StatusMessage status;

    bool muted = false;
    // Set once the start-up has dealt with a saved state: only then is the
    // running state written.
    bool persistence_enabled = false;
    bool resume_pending = false;
    // Seconds the machine slept during a countdown, told once after the pass.
    std::int64_t slept_seconds = 0;
    // "pid boot-id" of this run (see instance_id), stored with a saved state.
    std::string instance;
    // The kernel's process view, read to tell a crashed run from a live one.
    std::string proc_root = "/proc";

    // Told on every cue update whether a step counts down; the program keeps
    // the machine awake with it. Nothing by default.
    std::function<void(bool counting_down)> follow_countdown;

    Clock& clock;
    Sounds& sounds;
    Dialogs& dialogs;

    // The title of the main window's message dialogs.
    static constexpr const char* kTitle = "Timer labo photo";
};

void show_status(TimerSession& run, std::string text);

// "pid boot-id" of this run, the form stored with a saved running state.
std::string instance_id(TimerSession& run);

} // namespace tempiro
