#pragma once
// The shared state of one run, passed by reference; there are no globals.
#include <cstdint>
#include <string>

#include "app/paths.h"
#include "knowledge/correction.h"
#include "storage/db.h"
#include "timer/engine.h"

namespace tempiro {

struct Clock;
struct Sounds;
struct Processes;
struct Dialogs;
struct Windows;

// A text on the information line of the main display, for 3 seconds.
struct StatusMessage {
    std::string text;
    std::int64_t shown_at_tick = 0;
    bool visible(std::int64_t now_tick) const {
        return !text.empty() && now_tick - shown_at_tick < 3000;
    }
};

struct AppContext {
    AppContext(Clock& c, Sounds& s, Processes& p, Dialogs& d)
        : clock(c), sounds(s), processes(p), dialogs(d) {}

    Db db;
    Paths paths;
    Args args;
    TimerEngine timer;
    StatusMessage status;
    // The stock-developer notice of the selected scenario, recomputed when
    // its key changes; saving coefficients clears it.
    StockNoticeCache stock_notice;

    // Run-wide flags.
    bool lock_held = false;
    std::int64_t last_lock_write = 0; // wall time
    // "pid boot-id" of this run (see instance_id), and of another running
    // Tempiro seen writing the lock of the same database.
    std::string instance;
    std::string lock_other_instance;
    // The kernel's process view, read to tell a crashed run from a live one.
    std::string proc_root = "/proc";
    bool inhibitor_on = false;
    int inhibitor_handle = 0;
    std::int64_t slept_seconds = 0;
    bool quit = false;
    bool persistence_enabled = false;
    bool resume_pending = false;
    bool muted = false;
    bool night_mode = false; // red-only display and windows (key R, setting night_mode)
    // The start-up import's report, shown once the disclaimer is read;
    // empty when nothing needs the user's eyes.
    std::string import_report;

    // The scenario chooser drawn over the main display.
    struct Chooser {
        bool open = false;
        int highlight = 0;    // index in timer.scenarios
        int first_row = 0;    // first visible row
        int visible_rows = 8; // rows the window has room for, set by chooser_fit
    } chooser;

    // Display scale in force (command line, setting, or the screen's), and
    // the ui_scale setting as read at start.
    double scale = 1.0;
    std::string ui_scale_setting = "auto";

    Clock& clock;
    Sounds& sounds;
    Processes& processes;
    Dialogs& dialogs;
    Windows* windows = nullptr; // set once the GUI exists

    // The title of the main window's message dialogs.
    static constexpr const char* kTitle = "Timer labo photo";
};

void show_status(AppContext& ctx, std::string text);

} // namespace tempiro
