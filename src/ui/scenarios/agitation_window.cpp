/*
 * Edits an agitation plan in a modal window and hands back the result only when OK is accepted.
 * One struct, local to the call, holds the dialog's state and its widgets. A change of mode or
 * text is read into that state, worked through by agitation_dialog_update, then shown as greyed or
 * open entries and a new summary. The entry point called by other windows places it over the
 * innermost one on the stack.
 */
#include "ui/scenarios/agitation_window.h"

#include "app/context.h"
#include "scenarios/agitation_dialog.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/widgets.h"
#include "ui/gtk/window_stack.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

struct AgitationWindow {
    AppContext* ctx = nullptr;
    AgitationDialogState st;
    // Written only by the OK handler, so a window closed in another way returns nothing.
    std::optional<AgitationPlan> result;

    GtkWidget* window = nullptr;
    GtkWidget* mode = nullptr;
    GtkWidget* entries[4] = {}; // as kAgitationEntries
    GtkWidget* summary = nullptr;
};

// Widget and text are paired by index through the member pointers of kAgitationEntries, so entries
// must keep the order of that table.
void read_widgets(AgitationWindow& w) {
    w.st.mode = chosen_index(w.mode);
    for (int i = 0; i < 4; ++i)
        w.st.*kAgitationEntries[i].text = entry_text(w.entries[i]);
}

// Leaves the entries' texts alone: writing them back here would raise "changed" again, as no guard
// blocks update.
void show_state(AgitationWindow& w) {
    for (int i = 0; i < 4; ++i)
        gtk_widget_set_sensitive(w.entries[i],
                                 (w.st.enabled_params & kAgitationEntries[i].param) != 0);
    set_label_text(w.summary, w.st.summary);
}

void update(AgitationWindow& w) {
    read_widgets(w);
    agitation_dialog_update(w.st);
    show_state(w);
}

} // namespace

std::optional<AgitationPlan> run_agitation_window(AppContext& ctx, GtkWindow* parent,
                                                  const AgitationPlan& plan) {
    AgitationWindow w;
    w.ctx = &ctx;
    w.st = open_agitation_dialog(plan);
    w.window = new_modal_window(kAgitationDialogWindow, parent);

    GtkWidget* box = window_box(w.window, 10, 10);

    GtkWidget* mode_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    w.mode = form_combo(kAgitationModeTexts, w.st.mode);
    gtk_box_pack_start(GTK_BOX(mode_row), new_label(kAgitationModeLabel), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(mode_row), w.mode, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), mode_row, FALSE, FALSE, 0);

    GtkWidget* grid = form_grid();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    for (int i = 0; i < 4; ++i) {
        w.entries[i] = form_entry(w.st.*kAgitationEntries[i].text, 5);
        gtk_grid_attach(GTK_GRID(grid), new_label(kAgitationEntries[i].label), 0, i, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), w.entries[i], 1, i, 1, 1);
    }
    GtkWidget* help = new_label(kAgitationHelp);
    gtk_widget_set_valign(help, GTK_ALIGN_START);
    gtk_widget_set_margin_start(help, 4);
    gtk_grid_attach(GTK_GRID(grid), help, 2, 0, 1, 4);
    gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 0);

    w.summary = wrapping_label(w.st.summary);
    gtk_box_pack_start(GTK_BOX(box), w.summary, TRUE, TRUE, 0);

    GtkWidget* ok = form_button("OK");
    GtkWidget* cancel = form_button("Annuler");
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    // Packed from the end, the first button lands furthest right: Annuler at the edge, OK to its
    // left.
    gtk_box_pack_end(GTK_BOX(buttons), cancel, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(buttons), ok, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    show_state(w);

    // Connected after the first show_state, once all the widgets that update reads exist. The
    // handlers hold a reference to the local w, which must outlive the modal run.
    on_signal(w.mode, "changed", [&w] { update(w); });
    for (GtkWidget* e : w.entries)
        on_signal(e, "changed", [&w] { update(w); });
    on_signal(ok, "clicked", [&w] {
        read_widgets(w);
        // The assignment is also the test: an empty result keeps the window open for another try.
        if ((w.result = agitation_dialog_ok(w.st, w.ctx->sv.dialogs))) close_modal(w.window);
    });
    on_signal(cancel, "clicked", [&w] { close_modal(w.window); });

    ModalWindow modal{w.window, parent, {}};
    run_modal_window(modal);
    return w.result;
}

// Opened from another window, it is modal over that one.
std::optional<AgitationPlan> GtkWindows::open_agitation(const AgitationPlan& plan) {
    if (!ctx) return std::nullopt;
    return run_agitation_window(*ctx, window_stack().innermost(), plan);
}

} // namespace tempiro
