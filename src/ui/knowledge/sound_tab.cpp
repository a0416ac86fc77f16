#include "ui/knowledge/sound_tab.h"

#include <string>

#include "app/context.h"
#include "timer/sound_levels.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/widgets.h"

namespace tempiro {

GtkWidget* sound_levels_tab(AppContext& ctx) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 10);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    int y = 0;
    for (const SoundLevelInfo& info : kSoundLevels) {
        GtkWidget* label = gtk_label_new(info.label);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, info.floor, 100, 5);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        gtk_widget_set_hexpand(scale, TRUE);
        gtk_widget_set_size_request(scale, 240, -1);
        int level = read_sound_level(ctx.sv.db, info.cue);
        gtk_range_set_value(GTK_RANGE(scale), level);
        GtkWidget* value = gtk_label_new(sound_level_text(level).c_str());
        gtk_label_set_width_chars(GTK_LABEL(value), 6);
        gtk_label_set_xalign(GTK_LABEL(value), 1.0f);
        GtkWidget* hear = gtk_button_new_with_label("Écouter");
        const SoundCue cue = info.cue;
        on_signal(scale, "value-changed", [&ctx, cue, scale, value] {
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
    GtkWidget* note = gtk_label_new(
        "Chaque réglage s'applique aussitôt et reste enregistré.\n"
        "Le signal de fin ne descend pas sous 20 % : la fin d'une étape doit toujours "
        "s'entendre.\nLa touche M coupe la mélodie d'agitation pendant un décompte.");
    gtk_label_set_xalign(GTK_LABEL(note), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
    gtk_widget_set_margin_top(note, 12);
    gtk_grid_attach(GTK_GRID(grid), note, 0, y, 4, 1);
    return grid;
}

} // namespace tempiro
