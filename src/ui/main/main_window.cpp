/*
 * Shows the timer in a window with a single drawing area, painted from a DisplayModel. A 100 ms
 * tick and a one-shot source aimed at the next cue both lead to on_tick, which advances the timer
 * and asks for a redraw when the model differs from the one last drawn. Keys become commands in
 * on_key, which then aims the cue source again and redraws. The handlers hold a reference to one
 * MainWindow, so it must keep its address from open_main_window to close_main_window. While the
 * database is busy, BusyPainter paints a frame directly, outside this cycle.
 */
#include "ui/main/main_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/commands.h"
#include "app/context.h"
#include "app/keys.h"
#include "app/startup.h"
#include "app/system_clock.h"
#include "display/chooser.h"
#include "display/display_model.h"
#include "display/night_mode.h"
#include "knowledge/correction.h"
#include "seams/clock.h"
#include "timer/cue_schedule.h"
#include "timer/engine.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/style.h"
#include "ui/key_events.h"
#include "ui/paint/display.h"

// Last: the X11 headers define None, Status and the like as macros.
#include <gdk/gdkx.h>

namespace tempiro {

namespace {

// The notice comes first because stock_reuse_notice is handed ctx.stock_notice, whose warning flag
// the build then reads. That call also takes the database, so building a model may have to wait
// for it; busy_waiting therefore does not use this function.
DisplayModel model_now(MainWindow& w) {
    AppContext& ctx = *w.ctx;
    std::string notice = stock_reuse_notice(ctx.sv.db, &ctx.timer.scenario, ctx.stock_notice);
    DisplayModel m = build_display_model(ctx.timer, ctx.display, ctx.sv.clock.tick_ms(), notice,
                                         ctx.stock_notice.warning);
    m.device_ratio = gtk_widget_get_scale_factor(w.area ? w.area : w.window);
    return m;
}

// The other windows follow the night mode, whoever changed it.
void follow_night_mode(MainWindow& w) {
    // theme_applied makes the first call apply a theme even when theme_night already happens to
    // equal the current mode.
    if (w.theme_applied && w.theme_night == w.ctx->display.night_mode) return;
    apply_window_theme(w.ctx->display.night_mode);
    w.theme_night = w.ctx->display.night_mode;
    w.theme_applied = true;
}

// Without a window manager that knows full screen (a bare X session on a
// darkroom machine), the window is laid over the monitor by hand.
bool window_manager_does_full_screen(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    // On a display that is not X11, such as Wayland, the request is left to GTK.
    if (!GDK_IS_X11_SCREEN(screen)) return true;
    return gdk_x11_screen_supports_net_wm_hint(
               screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN")) != FALSE;
}

// With a capable window manager this only sends a request, and on_window_state sets the flag once
// the change has happened. Done by hand, no such event is relied on, so the flag is set here.
void toggle_full_screen(MainWindow& w) {
    GtkWindow* window = GTK_WINDOW(w.window);
    if (window_manager_does_full_screen(w.window)) {
        if (w.full_screen)
            gtk_window_unfullscreen(window);
        else
            gtk_window_fullscreen(window);
        return;
    }
    if (!w.full_screen) {
        // Saved before the move, as the way back needs the old place and size. If no monitor is
        // found, the window stays put and the flag stays false.
        gtk_window_get_position(window, &w.saved.x, &w.saved.y);
        gtk_window_get_size(window, &w.saved.w, &w.saved.h);
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(w.window),
                                                                gtk_widget_get_window(w.window));
        if (!monitor) return;
        GdkRectangle r;
        gdk_monitor_get_geometry(monitor, &r);
        gtk_window_move(window, r.x, r.y);
        gtk_window_resize(window, r.width, r.height);
        w.full_screen = true;
    } else {
        gtk_window_move(window, w.saved.x, w.saved.y);
        gtk_window_resize(window, w.saved.w, w.saved.h);
        w.full_screen = false;
    }
}

gboolean on_window_state(MainWindow& w, GdkEventWindowState* event) {
    // Other state changes, such as losing the focus, leave the flag alone. This also catches a
    // full-screen change that did not come from our key.
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
        w.full_screen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

// The display is drawn, not built of widgets: a screen reader (and an
// end-to-end test) reads its texts from the drawing area's description, one
// "what : text" a line. Written only when a text changed, which is at most
// once a second while a step counts down.
void describe(MainWindow& w, const DisplayModel& m) {
    std::string text;
    text.reserve(w.described.size() + 64);
    // An empty value drops its prefix too, so without a notice there is no "Note : " line at all.
    const auto line = [&text](std::string_view what, std::string_view value) {
        if (value.empty()) return;
        text += what;
        text += value;
        text += '\n';
    };
    line("Scénario : ", m.title);
    line("Position : ", m.position);
    line("Note : ", m.notice);
    line("", m.selected_label);
    // While the agitation banner is shown it takes the place of the state word, so there is one
    // state line at most.
    line("État : ", m.agitation_banner.shown() ? m.agitation_banner.text : m.state_word.text);
    line("Décompte : ", m.countdown.text);
    line("", m.next_agitation.text);
    line("", m.agitation_summary.text);
    line("", m.other_step.text);
    line("", m.correction_note.text);
    line("Information : ", m.info.text);
    if (m.muted) line("", kMutedNotice);
    for (const DisplayRow& row : m.rows) {
        // A selected row with label "Fixateur", time "05:00" and no marks gives "Étape : Fixateur
        // 05:00  (sélectionnée)".
        std::string step = row.label.text + "  " + row.time.text;
        if (row.agitated) step += std::string("  ") + kAgitMark;
        if (row.mark.shown()) step += "  " + row.mark.text;
        if (row.selected) step += "  (sélectionnée)";
        line("Étape : ", step);
    }
    if (m.chooser.open) {
        line("", kChooserTitle);
        for (std::size_t i = 0; i < m.chooser.rows.size(); ++i)
            line(static_cast<int>(i) == m.chooser.highlight_row ? "Choix > " : "Choix : ",
                 m.chooser.rows[i]);
    }
    if (text == w.described) return;
    w.described = std::move(text);
    atk_object_set_description(gtk_widget_get_accessible(w.area), w.described.c_str());
}

// The window stands in for the area until the area exists. The outcome goes into ctx.display,
// which on_draw reads when it lays out the frame.
void update_scale(MainWindow& w) {
    int factor = gtk_widget_get_scale_factor(w.area ? w.area : w.window);
    apply_display_scale(w.ctx->display,
                        resolve_display_scale(w.ctx->args.scale, w.ctx->display.ui_scale_setting,
                                              static_cast<double>(factor)));
}

gboolean on_draw(MainWindow& w, GtkWidget* widget, cairo_t* cr) {
    AppContext& ctx = *w.ctx;
    // Draw in device pixels: the display's own scale covers high-density screens.
    int factor = gtk_widget_get_scale_factor(widget);
    // An area of 900 by 680 with a factor of 2 is painted as 1800 by 1360, and the cairo scale of
    // 0.5 brings it back to 900 by 680.
    int width = gtk_widget_get_allocated_width(widget) * factor;
    int height = gtk_widget_get_allocated_height(widget) * factor;
    cairo_save(cr);
    if (factor > 1) cairo_scale(cr, 1.0 / factor, 1.0 / factor);
    // Has to run before model_now, because the model is built from the same ctx.display that the
    // chooser is fitted in.
    chooser_fit(ctx.timer, ctx.display, height,
                layout_scale(width, height, ctx.display.scale, factor));
    // model_now may wait for the database and so lead to busy_waiting in the middle of this draw.
    // The flag makes busy_waiting return before it begins a second frame.
    w.drawing = true;
    w.shown = model_now(w);
    w.drawing = false;
    w.shown_valid = true;
    draw_main_display(cr, width, height, w.shown);
    describe(w, w.shown);
    cairo_restore(cr);
    if (!w.first_frame_reported) {
        w.first_frame_reported = true;
        // Start-up benchmark hook: report the first frame and leave.
        if (const char* env = g_getenv("TEMPIRO_FIRST_FRAME_EXIT"); env && *env == '1') {
            std::printf("first-frame %lld\n", static_cast<long long>(g_get_real_time()));
            // _Exit does not flush the standard streams, so without this the line could be lost.
            std::fflush(stdout);
            std::_Exit(0);
        }
    }
    return TRUE;
}

// These words are written to the cue log, so anything that reads the log depends on them.
const char* cue_kind_name(CueKind kind) {
    switch (kind) {
    case CueKind::AgitationStart:
        return "agitation";
    case CueKind::AgitationEnd:
        return "agitation-end";
    case CueKind::Drain:
        return "drain";
    case CueKind::MinutesLeft:
        return "minutes";
    case CueKind::Tick:
        return "tick";
    case CueKind::StepEnd:
        return "end";
    }
    return "?";
}

// One line a cue: its instant and when it was sounded (monotonic us), what
// it is, its value, whether a sound played, and its phrase.
void log_sounded_cues(MainWindow& w) {
    std::vector<SoundedCue>& sounded = w.ctx->timer.sounded;
    // The file is opened for appending and closed on each pass, so the lines are there to read
    // while the program runs. Ticks are milliseconds from the clock's origin: with an origin of
    // 5000000 us, tick 250 is logged as 5250000.
    if (!w.cue_log.empty() && !sounded.empty()) {
        if (std::FILE* f = std::fopen(w.cue_log.c_str(), "a")) {
            for (const SoundedCue& s : sounded)
                std::fprintf(f, "%lld %lld %s %d %d %s\n",
                             static_cast<long long>(w.clock_origin_us + s.cue.tick * 1000),
                             static_cast<long long>(w.clock_origin_us + s.at * 1000),
                             cue_kind_name(s.cue.kind), s.cue.value, s.cue.sound ? 1 : 0,
                             s.cue.phrase.c_str());
            std::fclose(f);
        }
    }
    // Emptied even when no log is wanted or the file cannot be opened; otherwise the list would
    // keep growing.
    sounded.clear();
}

// Declared ahead because arm_cue and on_tick call each other.
void on_tick(MainWindow& w);

// Keeps at most one source waiting, aimed at the next cue, where 0 means there is none. If the
// instant is unchanged and the source still pending, nothing is done, so calling this on each tick
// is cheap.
void arm_cue(MainWindow& w) {
    const std::int64_t at = next_cue_tick(w.ctx->timer);
    if (at == w.cue_at && (at == 0 || w.cue.pending())) return;
    w.cue.cancel();
    w.cue_at = at;
    if (at == 0) return;
    // With a cue at 12000 and the clock at 11940 the wait is 60 ms. A cue already past gives 0
    // instead of a negative delay, which would become a huge unsigned one.
    const std::int64_t delay = std::max<std::int64_t>(0, at - w.ctx->sv.clock.tick_ms());
    w.cue = SourceId::every(static_cast<guint>(delay), [&w] {
        // Cleared before on_tick, so that the arm_cue inside it does not take this spent source
        // for one still waiting. Returning false ends the source.
        w.cue_at = 0;
        on_tick(w);
        return false;
    });
}

void on_tick(MainWindow& w) {
    // The order matters: timer_pass moves the timer on, the cues it sounded are then logged, and
    // arm_cue looks for the next one in the state it leaves.
    timer_pass(*w.ctx);
    log_sounded_cues(w);
    arm_cue(w);
    follow_night_mode(w);
    if (!w.shown_valid) {
        redraw(w);
        return;
    }
    // w.shown is replaced in on_draw and not here, so the comparison is with what was last
    // painted. Until that happens, a changed model asks for a redraw on each tick.
    DisplayModel now = model_now(w);
    if (now == w.shown) return;
    redraw(w);
    // Told at once, should the window not be drawn (covered, unmapped).
    describe(w, now);
}

// A key without a command returns FALSE and stays available to GTK; the others are consumed. While
// the chooser is open, the remaining commands go to chooser_key and not to dispatch_command. A
// true result from dispatch_command in the last branch ends the program.
gboolean on_key(MainWindow& w, GdkEventKey* event) {
    const Command cmd = command_for_key(event->keyval, event->state, key_event_repeated(event));
    if (cmd == CmdNone) return FALSE;
    AppContext& ctx = *w.ctx;
    // The window's own keys act over the chooser too.
    if (cmd == CmdFullScreen) {
        toggle_full_screen(w);
    } else if (cmd == CmdNight) {
        dispatch_command(ctx, cmd);
        follow_night_mode(w);
    } else if (ctx.display.chooser.open) {
        chooser_key(ctx, cmd);
    } else if (dispatch_command(ctx, cmd)) {
        ctx.quit = true;
        gtk_main_quit();
    }
    log_sounded_cues(w);
    arm_cue(w); // a start, a pause, a reset: the cues are somewhere else now
    redraw(w);
    return TRUE;
}

gboolean on_delete(MainWindow& w) {
    // If quit_decision says no, the main loop goes on and the window is redrawn.
    if (quit_decision(*w.ctx)) {
        w.ctx->quit = true;
        gtk_main_quit();
    }
    redraw(w);
    return TRUE; // the window stays until shut-down
}

void on_size(MainWindow& w) {
    update_scale(w);
    redraw(w);
}

} // namespace

// A queued redraw needs the main loop, which does not run during the wait, so the frame is painted
// on the spot. The seconds are cut, not rounded: 2700 ms shows as 2 s.
void BusyPainter::busy_waiting(std::int64_t waited_ms) {
    MainWindow& w = *window;
    AppContext& ctx = *w.ctx;
    show_status(ctx.sv, ctx.timer,
                "Base occupée par un autre programme : Tempiro attend pour enregistrer (" +
                    std::to_string(waited_ms / 1000) + " s)");
    // An area not yet realized has no GDK window to paint on.
    if (w.drawing || !w.area || !gtk_widget_get_realized(w.area)) return;
    // From memory only: the database is what we wait for.
    const std::int64_t tick = ctx.sv.clock.tick_ms();
    // The remaining time is refreshed in a copy, from the running step's end tick, so the
    // countdown on screen moves while the real timer state is left for timer_pass to advance.
    TimerState now = ctx.timer;
    if (now.has_step(now.running)) {
        RunStep& s = now.steps[static_cast<size_t>(now.running)];
        s.RemainingSec = seconds_left(s.EndTick, tick);
    }
    // Uses the notice kept from an earlier lookup, or none if it is not valid.
    DisplayModel m = build_display_model(now, ctx.display, tick,
                                         ctx.stock_notice.valid ? ctx.stock_notice.text : "");
    const int factor = gtk_widget_get_scale_factor(w.area);
    m.device_ratio = factor;
    GtkAllocation alloc;
    gtk_widget_get_allocation(w.area, &alloc);
    const cairo_rectangle_int_t all{0, 0, alloc.width, alloc.height};
    cairo_region_t* region = cairo_region_create_rectangle(&all);
    GdkWindow* window_of_area = gtk_widget_get_window(w.area);
    GdkDrawingContext* frame = gdk_window_begin_draw_frame(window_of_area, region);
    // The context belongs to the frame and must not be destroyed here. The drawing reaches the
    // window when the frame is ended.
    cairo_t* cr = gdk_drawing_context_get_cairo_context(frame);
    cairo_save(cr);
    if (factor > 1) cairo_scale(cr, 1.0 / factor, 1.0 / factor);
    draw_main_display(cr, alloc.width * factor, alloc.height * factor, m);
    cairo_restore(cr);
    gdk_window_end_draw_frame(window_of_area, frame);
    cairo_region_destroy(region);
    // Sends the pending requests to the display server now, without waiting for the main loop.
    gdk_display_flush(gtk_widget_get_display(w.area));
}

bool open_main_window(MainWindow& w, AppContext& ctx) {
    w.ctx = &ctx;
    w.busy.window = &w;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!w.window) return false;
    gtk_window_set_title(GTK_WINDOW(w.window), kMainTitle);
    gtk_window_set_default_size(GTK_WINDOW(w.window), 900, 680);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(w.window), TRUE);

    w.area = gtk_drawing_area_new();
    // Below this the display would have to give up the countdown.
    gtk_widget_set_size_request(w.area, kMinWindowWidth, kMinWindowHeight);
    // A drawing area does not take the focus by default, and the grab below needs this.
    gtk_widget_set_can_focus(w.area, TRUE);
    atk_object_set_name(gtk_widget_get_accessible(w.area), "Affichage du minuteur");
    gtk_container_add(GTK_CONTAINER(w.window), w.area);
    on_signal<gboolean(GtkWidget*, cairo_t*)>(
        w.area, "draw", [&w](GtkWidget* widget, cairo_t* cr) { return on_draw(w, widget, cr); });
    on_signal<void(GtkWidget*, GdkRectangle*)>(w.area, "size-allocate",
                                               [&w](GtkWidget*, GdkRectangle*) { on_size(w); });
    on_signal<gboolean(GtkWidget*, GdkEventKey*)>(
        w.window, "key-press-event",
        [&w](GtkWidget*, GdkEventKey* event) { return on_key(w, event); });
    on_signal<gboolean(GtkWidget*, GdkEvent*)>(
        w.window, "delete-event", [&w](GtkWidget*, GdkEvent*) { return on_delete(w); });
    on_signal<gboolean(GtkWidget*, GdkEventWindowState*)>(
        w.window, "window-state-event",
        [&w](GtkWidget*, GdkEventWindowState* event) { return on_window_state(w, event); });
    // Done before the window is shown, so that it first appears in the right theme.
    follow_night_mode(w);

    gtk_widget_show_all(w.window);
    gtk_widget_grab_focus(w.area);
    update_scale(w);
    if (const char* log = g_getenv("TEMPIRO_CUE_LOG")) w.cue_log = log;
    // With any other kind of clock the origin keeps its earlier value.
    if (auto* clock = dynamic_cast<SystemClock*>(&ctx.sv.clock))
        w.clock_origin_us = clock->origin_us();
    w.tick = SourceId::every(100, [&w] {
        on_tick(w);
        return true;
    });
    return true;
}

// The sources are stopped first, since on_tick would otherwise run without a window. The area is
// destroyed along with the window that contains it. Setting both pointers to null turns a later
// redraw or busy_waiting into one that paints nothing.
void close_main_window(MainWindow& w) {
    w.tick.cancel();
    w.cue.cancel();
    if (w.window) gtk_widget_destroy(w.window);
    w.window = nullptr;
    w.area = nullptr;
}

// Only queues the work: several calls before the next frame lead to a single on_draw.
void redraw(MainWindow& w) {
    if (w.area) gtk_widget_queue_draw(w.area);
}

} // namespace tempiro
