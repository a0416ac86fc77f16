/*
 * Shows the bottles with their form, state text, clearing test and history in one modal window.
 * The widgets are a view of a BottlesState: render writes the state out, read_form takes the form
 * back in, and the buttons pass the state to the functions that work on the database. Two clocks
 * are used, a tick count for timing the clearing test and the wall clock for the rest. The caller
 * learns at the end whether something was changed.
 */
#include "ui/scenarios/bottles_window.h"

#include <array>
#include <iterator>

#include "app/context.h"
#include "scenarios/bottles.h"
#include "seams/clock.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/window_stack.h"
#include "ui/scenarios/scenario_widgets.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

struct BottlesView {
    AppContext* ctx = nullptr;
    BottlesState st;
    GtkWidget *window{}, *list{}, *history{}, *state{}, *chrono{}, *clear_button{}, *toggle{};
    GtkWidget *name{}, *kind{}, *product{}, *dilution{}, *volume{}, *mixed{}, *storage{},
        *capacity{}, *notes{};
    // The timer of the clearing test. Its callback refers to the view, so it must be cancelled
    // before the view goes.
    SourceId ticking;
    // True while render writes to the widgets, to tell the signals it raises from the user's own.
    bool syncing = false;
};

// Milliseconds for measuring the length of a clearing test; now() below is for dates. The two must
// not be mixed: clearing_stop takes both, tick first.
std::int64_t tick(BottlesView& v) {
    return v.ctx->sv.clock.tick_ms();
}
std::int64_t now(BottlesView& v) {
    return v.ctx->sv.clock.wall();
}

// The form's entries and the texts of the state they show and edit.
std::array<EntryField, 7> form_entries(BottlesView& v) {
    // One table serves both directions, show_entries in render and read_entries in read_form, so a
    // new entry needs adding only here. It is made afresh at each call because the widgets are
    // null until build has run; the text pointers lead into v.st.form.
    BottleForm& f = v.st.form;
    return {{{v.name, &f.name},
             {v.product, &f.product},
             {v.dilution, &f.dilution},
             {v.volume, &f.volume},
             {v.mixed, &f.mixed},
             {v.capacity, &f.capacity},
             {v.notes, &f.notes}}};
}

void render(BottlesView& v) {
    v.syncing = true;
    set_list_rows(v.list, bottles_rows(v.st, now(v)));
    // The selection is set after the rows, since the index refers to the list just filled.
    select_list_row(v.list, v.st.selected);
    set_list_rows(v.history, history_rows(v.st));
    select_list_row(v.history, v.st.history_row);
    const BottleForm& f = v.st.form;
    show_entries(form_entries(v));
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.kind), f.kind);
    gtk_combo_box_set_active(GTK_COMBO_BOX(v.storage), f.storage);
    set_label_text(v.state, v.st.state_text);
    set_label_text(v.chrono, clearing_text(v.st, tick(v)));
    gtk_button_set_label(GTK_BUTTON(v.clear_button),
                         v.st.clearing ? "Éclairci : arrêter" : "Test d'éclaircissement");
    gtk_widget_set_sensitive(v.clear_button, clearing_possible(v.st));
    gtk_button_set_label(GTK_BUTTON(v.toggle), bottles_toggle_label(v.st).c_str());
    v.syncing = false;
}

// Reads the whole form whichever field changed, so it needs all seven entries and both choices to
// exist.
void read_form(BottlesView& v) {
    BottleForm& f = v.st.form;
    read_entries(form_entries(v));
    // GTK gives -1 when nothing is chosen; that becomes 0, the first kind, so the form never holds
    // a negative index from here.
    f.kind = std::max(0, chosen_index(v.kind));
    f.storage = std::max(0, chosen_index(v.storage));
}

void toggle_clearing(BottlesView& v) {
    if (!v.st.clearing) {
        clearing_start(v.st, tick(v));
        // Five times a second, only the stopwatch label is rewritten; a full render would also
        // rewrite the form while the user types. The callback's answer turns false once the test
        // is over.
        v.ticking = SourceId::every(200, [&v] {
            set_label_text(v.chrono, clearing_text(v.st, tick(v)));
            return v.st.clearing;
        });
        return;
    }
    // The timer stops first: clearing_stop is handed the dialogs, and a question's own event loop
    // would let the stopwatch run on behind it.
    v.ticking.cancel();
    clearing_stop(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, tick(v), now(v));
}

GtkWidget* combo_of(const std::vector<std::string>& items, int width) {
    GtkWidget* c = new_combo(width);
    set_combo_items(c, items);
    return c;
}

void build(BottlesView& v) {
    GtkWidget* box = window_box(v.window, 6, 10);
    // The columns ask for 200 + 110 + 240 + 60 + 100 + 150 = 860, within the list's 880; a wider
    // column should take its room from another.
    pack(box, new_text_list({{"Bouteille", 200},
                             {"Nature", 110},
                             {"Produit", 240},
                             {"Films", 60},
                             {"Préparée le", 100},
                             {"État", 150}},
                            880, 170, &v.list));
    set_accessible_name(v.list, "Bouteilles");
    on_signal(gtk_tree_view_get_selection(GTK_TREE_VIEW(v.list)), "changed", v, [](BottlesView& v) {
        bottles_select(v.ctx->sv.db, v.st, selected_list_row(v.list), now(v));
    });

    GtkWidget* forms = new_row(30);
    GtkWidget* left = form_grid();
    v.name = grid_row(left, 0, "Nom :", entry(220, v, read_form));
    std::vector<std::string> kinds;
    // The choices follow the order of kBottleKinds, so the position in the list is the number kept
    // in the form's kind.
    for (const char* k : kBottleKinds)
        kinds.push_back(bottle_kind_text(k));
    v.kind = grid_row(left, 1, "Nature :", combo_of(kinds, 220));
    v.product = grid_row(left, 2, "Produit :", entry(220, v, read_form));
    v.dilution = grid_row(left, 3, "Dilution :", entry(120, v, read_form));
    v.volume = grid_row(left, 4, "Volume (mL) :", entry(120, v, read_form));
    pack(forms, left);
    GtkWidget* right = form_grid();
    v.mixed = grid_row(right, 0, "Préparée le :", entry(120, v, read_form));
    std::vector<std::string> storages;
    // Same rule for the storage: position i is the BottleStorage of value i, which relies on the
    // enum running from 0 without gaps.
    for (int i = 0; i < kBottleStorageCount; ++i)
        storages.push_back(bottle_storage_text(static_cast<BottleStorage>(i)));
    v.storage = grid_row(right, 1, "Conservation :", combo_of(storages, 220));
    v.capacity = grid_row(right, 2, "Capacité (films) :", entry(120, v, read_form),
                          new_label("sans règle du fabricant"));
    v.notes = grid_row(right, 3, "Notes :", entry(300, v, read_form));
    pack(forms, right);
    pack(box, forms);
    // Connected only now that both choices are filled and the last entry is made; earlier, filling
    // a choice could call read_form on widgets that are still null.
    on_signal(v.kind, "changed", v, read_form);
    on_signal(v.storage, "changed", v, read_form);

    v.state = wrapping_label("");
    // Reserves 70 pixels, so that a short text and a longer one leave the buttons below in the
    // same place.
    gtk_widget_set_size_request(v.state, 880, 70);
    gtk_label_set_yalign(GTK_LABEL(v.state), 0.0f);
    set_accessible_name(v.state, "État de la bouteille");
    pack(box, v.state);

    GtkWidget* row = new_row(6);
    pack(row, button("Nouvelle", v, [](BottlesView& v) { bottles_new(v.st, now(v)); }));
    pack(row, button("Enregistrer", v, [](BottlesView& v) {
             bottles_save(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, now(v));
         }));
    pack(row, button("Jeter...", v, [](BottlesView& v) {
             bottles_retire(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, now(v));
         }));
    pack(row, button("Refaire la même", v, [](BottlesView& v) {
             bottles_renew(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, now(v));
         }));
    pack(row, button("Compter un bain...", v, [](BottlesView& v) {
             bottles_count_by_hand(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, now(v));
         }));
    pack(row, gtk_label_new(""), true);
    v.clear_button = button("Test d'éclaircissement", v, toggle_clearing);
    pack(row, v.clear_button);
    pack(box, row);
    v.chrono = new_label("");
    set_accessible_name(v.chrono, "Chronomètre");
    pack(box, v.chrono);

    pack(box, new_label("Historique :"));
    pack(box,
         new_text_list(
             {{"Date", 100}, {"Films", 60}, {"Scénario", 300}, {"Étape", 180}, {"Origine", 220}},
             880, 140, &v.history));
    set_accessible_name(v.history, "Historique");
    // Only notes the row; the button below acts on it through the state.
    on_signal(gtk_tree_view_get_selection(GTK_TREE_VIEW(v.history)), "changed", v,
              [](BottlesView& v) { v.st.history_row = selected_list_row(v.history); });

    row = new_row(6);
    v.toggle = button("Annuler ce passage", v, [](BottlesView& v) {
        bottles_toggle_use(v.ctx->sv.db, v.ctx->sv.dialogs, v.st, now(v));
    });
    pack(row, v.toggle);
    pack(row, gtk_label_new(""), true);
    pack(row, button("Fermer", v, [](BottlesView& v) { close_modal(v.window); }));
    pack(box, row);
}

} // namespace

bool run_bottles_window(AppContext& ctx, GtkWindow* parent, std::int64_t bottle_id) {
    BottlesView v;
    v.ctx = &ctx;
    v.st = open_bottles_state(ctx.sv.db, bottle_id, ctx.sv.clock.wall());
    v.window = new_modal_window(kBottlesWindow, parent);
    run_view(v, parent);
    // The window may be closed in the middle of a clearing test; without this the timer could fire
    // on a view that no longer exists.
    v.ticking.cancel();
    return v.st.changed;
}

bool GtkWindows::open_bottles(std::int64_t bottle_id) {
    // Without a context no window opens and the answer is false, as for an unchanged bottle.
    return ctx && run_bottles_window(*ctx, window_stack().innermost(), bottle_id);
}

} // namespace tempiro
