#pragma once
// The main window: one drawing area with the keyboard focus, the keys of
// the timer and the 100 ms pass.
#include <gtk/gtk.h>
#include <string>

#include "display/display_model.h"
#include "storage/db.h"
#include "ui/gtk/refs.h"

namespace tempiro {

struct AppContext;
struct MainWindow;

// Told by the database while another program holds it: the information line
// says that Tempiro waits, and the display is painted at once, its countdown
// brought up to now, since the main loop waits on the statement meanwhile.
struct BusyPainter final : BusyListener {
    MainWindow* window = nullptr;
    void busy_waiting(std::int64_t waited_ms) override;
};

struct MainWindow {
    AppContext* ctx = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    SourceId tick; // the 100 ms pass
    // A one-shot pass at the next cue's instant (less the sound output's
    // latency) or the running step's end, set again after every pass and
    // every key: the 100 ms pass alone would sound a cue up to a pass late.
    SourceId cue;
    std::int64_t cue_at = 0; // its tick, 0 for none
    // TEMPIRO_CUE_LOG: every cue sounded, for the end-to-end tests and the
    // benchmark of cue onsets.
    std::string cue_log;
    std::int64_t clock_origin_us = 0;
    bool first_frame_reported = false;
    // What the last frame showed: a pass that changes nothing draws nothing,
    // which is most of the battery a long countdown costs.
    DisplayModel shown;
    bool shown_valid = false;
    bool full_screen = false; // F11
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } saved; // the window before a full screen laid out by hand
    bool theme_applied = false, theme_night = false;
    bool drawing = false; // inside the draw handler: no frame of our own
    BusyPainter busy;
    std::string described; // the display's texts as told to the accessibility tree
};

// Creates and shows the 900 x 680 window; false when it cannot be opened.
bool open_main_window(MainWindow& w, AppContext& ctx);
void close_main_window(MainWindow& w);
void redraw(MainWindow& w);

} // namespace tempiro
