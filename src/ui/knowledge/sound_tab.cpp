/*
 * Builds the sound settings as one scrolling grid: a volume slider and a listening button per cue,
 * then the switches, the drain time and the speech rate. Each control gets its current value
 * before its handler is connected, so opening the tab writes nothing back. From then on each
 * change goes straight to its setter, with no confirmation step. The controls that depend on the
 * voice share one list, which is greyed out while speech is off or unavailable.
 */
#include "ui/knowledge/sound_tab.h"

#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "storage/settings.h"
#include "timer/cue_schedule.h"
#include "timer/sound_levels.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/widgets.h"

namespace tempiro {

namespace {

GtkWidget* left_label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    return label;
}

} // namespace

// The handlers keep a reference to ctx, which must therefore outlive the tab. The widget pointers
// they capture belong to the same grid.
GtkWidget* sound_levels_tab(AppContext& ctx) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    int y = 0;
    for (const SoundLevelInfo& info : kSoundLevels) {
        GtkWidget* label = left_label(info.label);
        // The lower end is the cue's own floor: with a floor of 20 the slider runs from 20 to 100,
        // and that cue cannot be silenced here.
        GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, info.floor, 100, 5);
        // The level is written in a label of its own instead, in the words of sound_level_text.
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        gtk_widget_set_hexpand(scale, TRUE);
        // Narrower than the room it gets: the tab scrolls, and its scrollbar
        // must fit in the window's width too.
        gtk_widget_set_size_request(scale, 200, -1);
        int level = read_sound_level(ctx.sv.db, info.cue);
        gtk_range_set_value(GTK_RANGE(scale), level);
        GtkWidget* value = gtk_label_new(sound_level_text(level).c_str());
        gtk_label_set_width_chars(GTK_LABEL(value), 6);
        gtk_label_set_xalign(GTK_LABEL(value), 1.0f);
        GtkWidget* hear = gtk_button_new_with_label("Écouter");
        const SoundCue cue = info.cue;
        on_signal(scale, "value-changed", [&ctx, cue, scale, value] {
            // Adding 0.5 before the cast rounds to the nearest whole level: 54.6 becomes 55.1,
            // then 55, where the cast alone would give 54.
            const int level = static_cast<int>(gtk_range_get_value(GTK_RANGE(scale)) + 0.5);
            set_sound_level(ctx.sv, cue, level);
            gtk_label_set_text(GTK_LABEL(value), sound_level_text(level).c_str());
        });
        on_signal(hear, "clicked", [&ctx, cue] { ctx.sv.sounds.preview(cue); });
        gtk_widget_set_name(scale, info.setting.key); // found by the end-to-end tests
        set_accessible_name(scale, info.label);
        gtk_grid_attach(GTK_GRID(grid), label, 0, y, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), scale, 1, y, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), value, 2, y, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), hear, 3, y, 1, 1);
        ++y;
    }

    // Which cues sound, which phrases are said.
    const std::string unavailable = speech_unavailable_text(ctx.sv);
    const CueChoices& choices = ctx.timer.cues;
    // Shared because the handlers run long after this function has returned. They all point to the
    // same list, so they also reach the controls added to it after they were connected.
    auto spoken = std::make_shared<std::vector<GtkWidget*>>();
    GtkWidget* speech_switch = nullptr;
    for (const CueSwitch& sw : kCueSwitches) {
        GtkWidget* check = gtk_check_button_new_with_label(sw.label);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check),
                                     read_setting(ctx.sv.db, sw.setting) ? TRUE : FALSE);
        gtk_widget_set_name(check, sw.setting.key);
        // The flag is recognised by its address, here and in the handler. This works only as long
        // as the table refers to the settings objects themselves and does not hold copies.
        const settings::Flag* which = &sw.setting;
        on_signal(check, "toggled", [&ctx, which, check, spoken] {
            const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != FALSE;
            set_cue_switch(ctx.sv, ctx.timer, *which, on);
            // Only the speech switch acts on the others: turning it off greys the phrases, the
            // drain time and the rate, but leaves their values as they are.
            if (which == &settings::speech_on)
                for (GtkWidget* w : *spoken)
                    gtk_widget_set_sensitive(w, on);
        });
        if (&sw.setting == &settings::speech_on) speech_switch = check;
        if (sw.spoken) spoken->push_back(check);
        // The indent places the spoken phrases visually under the speech switch.
        gtk_widget_set_margin_start(check, sw.spoken ? 24 : 0);
        gtk_grid_attach(GTK_GRID(grid), check, 0, y++, 4, 1);
        if (check == speech_switch && !unavailable.empty()) {
            // Said here, once, under the switch it greys out: the timer
            // itself goes on as without a voice.
            gtk_widget_set_sensitive(check, FALSE);
            GtkWidget* why = left_label(unavailable.c_str());
            gtk_label_set_line_wrap(GTK_LABEL(why), TRUE);
            gtk_widget_set_name(why, "speech_unavailable");
            gtk_widget_set_margin_start(why, 24);
            gtk_grid_attach(GTK_GRID(grid), why, 0, y++, 4, 1);
        }
    }

    GtkWidget* drain = gtk_spin_button_new_with_range(0, kMaxDrainSec, 1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(drain), choices.drain_sec);
    set_accessible_name(drain, "Temps de vidange (s)");
    on_signal(drain, "value-changed", [&ctx, drain] {
        set_drain_seconds(ctx.sv, ctx.timer,
                          gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(drain)));
    });
    GtkWidget* drain_label = left_label("Temps de vidange de la cuve (s) :");
    gtk_widget_set_margin_start(drain_label, 24);
    gtk_grid_attach(GTK_GRID(grid), drain_label, 0, y, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), drain, 1, y++, 1, 1);

    GtkWidget* rate = gtk_spin_button_new_with_range(kMinSpeechRate, kMaxSpeechRate, 10);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(rate), choices.rate);
    set_accessible_name(rate, "Débit de la voix (mots par minute)");
    on_signal(rate, "value-changed", [&ctx, rate] {
        set_speech_rate(ctx.sv, ctx.timer, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(rate)));
    });
    GtkWidget* rate_label = left_label("Débit de la voix (mots par minute) :");
    gtk_widget_set_margin_start(rate_label, 24);
    gtk_grid_attach(GTK_GRID(grid), rate_label, 0, y, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), rate, 1, y++, 1, 1);
    // The labels join the list too, so that they grey out together with their spin buttons.
    for (GtkWidget* w : {drain_label, drain, rate_label, rate})
        spoken->push_back(w);
    // The starting state needs both conditions: with speech switched on but no voice available,
    // these controls are still greyed. Done last, when the list is complete.
    for (GtkWidget* w : *spoken)
        gtk_widget_set_sensitive(w, choices.speech && unavailable.empty());

    GtkWidget* note =
        left_label("Chaque réglage s'applique aussitôt et reste enregistré.\n"
                   "Le signal de fin ne descend pas sous 20 % : la fin d'une étape doit toujours "
                   "s'entendre.\nLa touche M coupe la mélodie d'agitation pendant un décompte, la "
                   "touche V dit le temps restant.");
    gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
    gtk_widget_set_margin_top(note, 8);
    gtk_grid_attach(GTK_GRID(grid), note, 0, y, 4, 1);

    // The window keeps its size: the tab scrolls.
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), grid);
    return scroll;
}

} // namespace tempiro
