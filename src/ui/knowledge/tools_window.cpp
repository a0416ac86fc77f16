/*
 * Builds a modal window whose notebook holds five calculator tabs and a sound tab, and runs it.
 * Each calculator's builder fills its controls from the state, then connects handlers that read
 * the controls back into that state, have it recomputed and show the outcome. The state and the
 * control pointers live in one ToolsWindow on the stack of run_tools_window. The handlers hold a
 * reference to it, so it has to outlive them and stay at the same address. The context and the
 * state must be set before the builders run, because they read the state at once and some handlers
 * use the context later.
 */
#include "ui/knowledge/tools_window.h"

#include <vector>

#include "app/context.h"
#include "knowledge/tools.h"
#include "timer/engine.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/style.h"
#include "ui/gtk/widgets.h"
#include "ui/gtk/window_stack.h"
#include "ui/knowledge/sound_tab.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

namespace t = tools_text;

// A control pointer is null until its tab has been built, so code that touches a control must run
// after that tab's builder. The handlers keep the address of this object: a copy would not receive
// what the user types.
struct ToolsWindow {
    AppContext* ctx = nullptr;
    ToolsState st;
    GtkWidget* window = nullptr;

    // The controls of each tab, in the tab's order.
    GtkWidget *ratio{}, *known{}, *volume{}, *dilution_result{};
    GtkWidget *ml{}, *oz{}, *ounce{}, *celsius{}, *fahrenheit{};
    GtkWidget *litres{}, *per_litre{}, *format{}, *used{}, *now{}, *capacity_result{};
    GtkWidget *developer{}, *pp_stops{}, *base{}, *push_pull_result{};
    GtkWidget *start{}, *step_label{}, *ref_temp{}, *real_temp{}, *pct{}, *c_stops{}, *factor{};
    GtkWidget *adjust{}, *add{}, *correction_result{}, *copy{}, *apply{};
};

GtkWidget* tab_grid() {
    GtkWidget* g = form_grid();
    gtk_grid_set_row_spacing(GTK_GRID(g), 6);
    gtk_container_set_border_width(GTK_CONTAINER(g), 12);
    return g;
}

// The tab's result under its rows, across both columns.
GtkWidget* result_label(GtkWidget* grid, int row, const std::string& text) {
    GtkWidget* l = wrapping_label(text);
    gtk_widget_set_margin_top(l, 10);
    gtk_grid_attach(GTK_GRID(grid), l, 0, row, 2, 1);
    return l;
}

// Labels and their controls side by side, each label with 6 pixels on
// either side.
GtkWidget* labelled_row(std::initializer_list<std::pair<const char*, GtkWidget*>> items) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    for (const auto& [label, control] : items) {
        gtk_box_pack_start(GTK_BOX(box), new_label(label), FALSE, FALSE, 6);
        gtk_box_pack_start(GTK_BOX(box), control, FALSE, FALSE, 0);
        // The label is a separate widget with no link to the control, so a screen reader needs the
        // same text as the control's own name.
        set_accessible_name(control, label);
    }
    return box;
}

// ---- Dilution

GtkWidget* dilution_tab(ToolsWindow& w) {
    const DilutionTab& d = w.st.dilution;
    GtkWidget* g = tab_grid();
    w.ratio = grid_row(g, 0, t::kRatio, form_entry(d.ratio, 8), new_label(t::kRatioHint));
    // d.known is a position in kDilutionKnownItems, both here and in the handler below. Reordering
    // that list changes what a stored index means.
    w.known = form_combo(kDilutionKnownItems, d.known);
    w.volume = form_entry(d.volume, 8);
    grid_row(g, 1, t::kKnown, box_of(GTK_ORIENTATION_HORIZONTAL, 8, {w.known, w.volume}));
    w.dilution_result = result_label(g, 2, d.result);
    // A change in one control rereads all three. Choosing another known quantity therefore
    // recomputes at once with the ratio and the volume already typed.
    on_changes({w.ratio, w.known, w.volume}, [&w] {
        DilutionTab& d = w.st.dilution;
        read_entries({{w.ratio, &d.ratio}, {w.volume, &d.volume}});
        d.known = chosen_index(w.known);
        dilution_update(d);
        set_label_text(w.dilution_result, d.result);
    });
    return g;
}

// ---- Conversions

void show_conversions(ToolsWindow& w) {
    const ConversionsTab& c = w.st.conversions;
    show_entries(
        {{w.ml, &c.ml}, {w.oz, &c.oz}, {w.celsius, &c.celsius}, {w.fahrenheit, &c.fahrenheit}});
}

// Reads all four entries, not just the edited one, because show_conversions writes all four back.
// An entry left out here would be overwritten with its older text.
void read_conversions(ToolsWindow& w) {
    ConversionsTab& c = w.st.conversions;
    read_entries(
        {{w.ml, &c.ml}, {w.oz, &c.oz}, {w.celsius, &c.celsius}, {w.fahrenheit, &c.fahrenheit}});
    c.ounce = chosen_index(w.ounce);
}

using ConversionStep = bool (*)(ConversionsTab&, bool);

// Rewriting an entry can raise its own "changed" signal. Typing in ml may thus lead here twice:
// first for ml, which has the focus, then for oz, which does not. The flag given to step tells the
// two cases apart, and the entries are rewritten only when step returns true.
void conversion_changed(ToolsWindow& w, GtkWidget* entry, ConversionStep step) {
    read_conversions(w);
    // Only the entry being typed in drives the other one.
    if (step(w.st.conversions, gtk_widget_has_focus(entry) != FALSE)) show_conversions(w);
}

GtkWidget* conversions_tab(ToolsWindow& w) {
    const ConversionsTab& c = w.st.conversions;
    GtkWidget* g = tab_grid();
    w.ml = grid_row(g, 0, t::kMl, form_entry(c.ml, 10));
    w.oz = form_entry(c.oz, 10);
    w.ounce = form_combo(labels_of(kOunceItems), c.ounce);
    grid_row(g, 1, t::kOz, w.oz, w.ounce);
    w.celsius = grid_row(g, 2, t::kCelsius, form_entry(c.celsius, 10));
    w.fahrenheit = grid_row(g, 3, t::kFahrenheit, form_entry(c.fahrenheit, 10));
    GtkWidget* note = wrapping_label(t::kConversionsNote);
    gtk_widget_set_margin_top(note, 14);
    gtk_grid_attach(GTK_GRID(g), note, 0, 4, 2, 1);

    // Connected once all five controls exist, since read_conversions uses the four entries and the
    // combo whichever of them changed.
    on_signal(w.ml, "changed", [&w] { conversion_changed(w, w.ml, conversions_ml_changed); });
    on_signal(w.oz, "changed", [&w] { conversion_changed(w, w.oz, conversions_oz_changed); });
    on_signal(w.celsius, "changed",
              [&w] { conversion_changed(w, w.celsius, conversions_celsius_changed); });
    on_signal(w.fahrenheit, "changed",
              [&w] { conversion_changed(w, w.fahrenheit, conversions_fahrenheit_changed); });
    // No focus test here: the choice is not a typed value, so it always recomputes and rewrites
    // the entries.
    on_signal(w.ounce, "changed", [&w] {
        read_conversions(w);
        conversions_ounce_changed(w.st.conversions);
        show_conversions(w);
    });
    return g;
}

// ---- Capacity

GtkWidget* capacity_tab(ToolsWindow& w) {
    const CapacityTab& c = w.st.capacity;
    GtkWidget* g = tab_grid();
    w.litres = grid_row(g, 0, t::kLitres, form_entry(c.litres, 8));
    w.per_litre =
        grid_row(g, 1, t::kPerLitre, form_entry(c.per_litre, 8), new_label(t::kPerLitreHint));
    w.format = form_combo(labels_of(kFilmFormatItems), c.format);
    grid_row(g, 2, t::kFormat, w.format);
    w.used = grid_row(g, 3, t::kUsed, form_entry(c.used, 8));
    w.now = grid_row(g, 4, t::kNow, form_entry(c.now, 8));
    w.capacity_result = result_label(g, 5, c.result);
    on_changes({w.litres, w.per_litre, w.format, w.used, w.now}, [&w] {
        CapacityTab& c = w.st.capacity;
        read_entries({{w.litres, &c.litres},
                      {w.per_litre, &c.per_litre},
                      {w.used, &c.used},
                      {w.now, &c.now}});
        // The format has to be read before capacity_update, or the result would be worked out with
        // the previous choice.
        c.format = chosen_index(w.format);
        capacity_update(c);
        set_label_text(w.capacity_result, c.result);
    });
    return g;
}

// ---- Push / Pull

GtkWidget* push_pull_tab(ToolsWindow& w) {
    const PushPullTab& p = w.st.push_pull;
    GtkWidget* g = tab_grid();
    // The default item comes first, so p.developer is an index into this combo and not into
    // p.developers: 0 is the default item, 1 is p.developers[0], 2 is p.developers[1]. The vector
    // holds bare pointers into those strings, so p.developers must not change while it is in use.
    std::vector<const char*> names{kDefaultDeveloperItem};
    for (const auto& n : p.developers)
        names.push_back(n.c_str());
    w.developer = form_combo(names, p.developer);
    grid_row(g, 0, t::kDeveloper, w.developer);
    w.pp_stops = form_combo(labels_of(kToolsStopsItems), p.stops_item);
    grid_row(g, 1, t::kStops, w.pp_stops);
    w.base = grid_row(g, 2, t::kBase, form_entry(p.base, 8), new_label(t::kBaseHint));
    w.push_pull_result = result_label(g, 3, p.result);
    on_changes({w.developer, w.pp_stops, w.base}, [&w] {
        PushPullTab& p = w.st.push_pull;
        p.developer = chosen_index(w.developer);
        p.stops_item = chosen_index(w.pp_stops);
        p.base = entry_text(w.base);
        // The database is reached through w.ctx on each change, which is why the context must be
        // set before the window runs.
        push_pull_update(w.ctx->sv.db, p);
        set_label_text(w.push_pull_result, p.result);
    });
    return g;
}

// ---- Correction

void show_correction(ToolsWindow& w) {
    const CorrectionTab& c = w.st.correction;
    set_label_text(w.correction_result, c.result);
    gtk_widget_set_sensitive(w.copy, c.copy_enabled);
    gtk_widget_set_sensitive(w.apply, c.apply_enabled);
}

// Seven texts and one combo index go into the CorrectionTab, and the result text and the state of
// both buttons come out of it. The step label is not refreshed here: it is set once, when the tab
// is built.
void correction_changed(ToolsWindow& w) {
    CorrectionTab& c = w.st.correction;
    read_entries({{w.start, &c.start},
                  {w.ref_temp, &c.ref_temp},
                  {w.real_temp, &c.real_temp},
                  {w.pct, &c.pct},
                  {w.factor, &c.factor},
                  {w.adjust, &c.adjust},
                  {w.add, &c.add}});
    c.stops_item = chosen_index(w.c_stops);
    correction_tab_update(w.ctx->sv.db, c);
    show_correction(w);
}

GtkWidget* correction_tab(ToolsWindow& w) {
    const CorrectionTab& c = w.st.correction;
    GtkWidget* g = tab_grid();
    // Replaces the 6 pixels set by tab_grid: this tab has seven rows, more than the other
    // calculators.
    gtk_grid_set_row_spacing(GTK_GRID(g), 4);
    w.start = form_entry(c.start, 8);
    w.step_label = new_label(c.step_label.c_str());
    // A long step name ends in dots instead of widening the window.
    gtk_label_set_ellipsize(GTK_LABEL(w.step_label), PANGO_ELLIPSIZE_END);
    grid_row(g, 0, t::kStart, w.start, w.step_label);

    w.ref_temp = form_entry(c.ref_temp, 6);
    w.real_temp = form_entry(c.real_temp, 6);
    w.pct = form_entry(c.pct, 5);
    grid_row(g, 1, t::kRefTemp, w.ref_temp,
             labelled_row({{t::kRealTemp, w.real_temp}, {t::kPct, w.pct}}));

    // Two short controls share a row so that the result keeps its room.
    w.c_stops = form_combo(labels_of(kToolsStopsItems), c.stops_item);
    w.factor = form_entry(c.factor, 6);
    grid_row(g, 2, t::kStops, w.c_stops, labelled_row({{t::kFactor, w.factor}}));
    w.adjust = grid_row(g, 3, t::kAdjust, form_entry(c.adjust, 8), new_label(t::kAdjustHint));
    w.add = grid_row(g, 4, t::kAdd, form_entry(c.add, 8), new_label(t::kAddHint));

    w.correction_result = wrapping_label(c.result);
    // The list owns the attribute inserted in it, and the label takes its own reference to the
    // list, so ours is dropped below. With no start or end given, the scale covers the whole text.
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_scale_new(1.1));
    gtk_label_set_attributes(GTK_LABEL(w.correction_result), attrs);
    pango_attr_list_unref(attrs);
    gtk_widget_set_margin_top(w.correction_result, 4);
    // Whatever the text, the window keeps its size.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // No sideways scrolling, so the text has to wrap. A vertical bar appears when the text is
    // taller than the room left.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroller), w.correction_result);
    gtk_widget_set_vexpand(scroller, TRUE);
    // Tab goes from the last entry straight to the buttons.
    gtk_widget_set_can_focus(scroller, FALSE);
    gtk_grid_attach(GTK_GRID(g), scroller, 0, 5, 2, 1);

    w.copy = form_button(t::kCopy);
    w.apply = form_button(t::kApply);
    gtk_grid_attach(GTK_GRID(g), box_of(GTK_ORIENTATION_HORIZONTAL, 8, {w.copy, w.apply}), 0, 6, 2,
                    1);

    on_changes({w.start, w.ref_temp, w.real_temp, w.pct, w.c_stops, w.factor, w.adjust, w.add},
               [&w] { correction_changed(w); });
    // Without a text to copy, the clipboard keeps what it had. The -1 means the text ends at its
    // null character. GTK makes its own copy, so the string may go away after the call.
    on_signal(w.copy, "clicked", [&w] {
        if (std::optional<std::string> text = correction_copy_text(w.st.correction))
            gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text->c_str(), -1);
    });
    // correction_apply decides what to do and acts through two callbacks: one corrects a step of
    // the session, the other shows a status text. When it returns false the window stays open with
    // the inputs as they were.
    on_signal(w.apply, "clicked", [&w] {
        AppContext& ctx = *w.ctx;
        const auto correct = [&ctx](int index, int seconds, double temperature) {
            return apply_session_correction(ctx.sv, ctx.timer, index, seconds, temperature);
        };
        const auto tell = [&ctx](const std::string& text) { show_status(ctx.sv, ctx.timer, text); };
        if (correction_apply(ctx.timer, w.st.correction, correct, tell)) close_modal(w.window);
    });
    return g;
}

} // namespace

void run_tools_window(AppContext& ctx, GtkWindow* parent, bool from_main) {
    ToolsWindow w;
    w.ctx = &ctx;
    w.st = open_tools_state(ctx.sv.db, ctx.timer, from_main);
    w.window = new_modal_window(kToolsWindow, parent);
    use_window_look(w.window, WindowLook::Tools);

    GtkWidget* notebook = gtk_notebook_new();
    // The elements of a braced list are evaluated from left to right, so the builders run in tab
    // order and all have finished before the first page is added.
    const std::pair<const char*, GtkWidget*> tabs[] = {
        {t::kDilutionTab, dilution_tab(w)},     {t::kConversionsTab, conversions_tab(w)},
        {t::kCapacityTab, capacity_tab(w)},     {t::kPushPullTab, push_pull_tab(w)},
        {t::kCorrectionTab, correction_tab(w)},
    };
    for (const auto& [title, page] : tabs)
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new(title));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), sound_levels_tab(ctx), gtk_label_new("Sons"));
    // Gives the copy and apply buttons their first state, which the builder leaves unset. It needs
    // the controls made by correction_tab, so it cannot move above the tabs.
    show_correction(w);

    GtkWidget* close = form_button(t::kClose);
    on_signal(close, "clicked", [&w] { close_modal(w.window); });
    GtkWidget* box = window_box(w.window, 8, 8);
    // The notebook takes the spare height, while the row with the close button keeps its natural
    // one.
    gtk_box_pack_start(GTK_BOX(box), notebook, TRUE, TRUE, 0);
    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_end(GTK_BOX(bottom), close, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);

    ModalWindow modal{w.window, parent, {}};
    run_modal_window(modal);
}

// Opened from another window, it is modal over that one.
void GtkWindows::open_tools(bool from_main) {
    // Without a context the request is ignored.
    if (ctx) run_tools_window(*ctx, window_stack().innermost(), from_main);
}

} // namespace tempiro
