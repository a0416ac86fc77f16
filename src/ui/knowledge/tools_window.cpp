#include "ui/knowledge/tools_window.h"

#include <vector>

#include "app/context.h"
#include "knowledge/tools.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/style.h"
#include "ui/gtk/widgets.h"
#include "ui/knowledge/sound_tab.h"

namespace tempiro {

namespace {

namespace t = tools_text;

struct ToolsWindow {
    AppContext* ctx = nullptr;
    ToolsState st;
    GtkWidget* window = nullptr;

    // Dilution
    GtkWidget* ratio = nullptr;
    GtkWidget* known = nullptr;
    GtkWidget* volume = nullptr;
    GtkWidget* dilution_result = nullptr;
    // Conversions
    GtkWidget* ml = nullptr;
    GtkWidget* oz = nullptr;
    GtkWidget* ounce = nullptr;
    GtkWidget* celsius = nullptr;
    GtkWidget* fahrenheit = nullptr;
    // Capacity
    GtkWidget* litres = nullptr;
    GtkWidget* per_litre = nullptr;
    GtkWidget* format = nullptr;
    GtkWidget* used = nullptr;
    GtkWidget* now = nullptr;
    GtkWidget* capacity_result = nullptr;
    // Push / Pull
    GtkWidget* developer = nullptr;
    GtkWidget* pp_stops = nullptr;
    GtkWidget* base = nullptr;
    GtkWidget* push_pull_result = nullptr;
    // Correction
    GtkWidget* start = nullptr;
    GtkWidget* step_label = nullptr;
    GtkWidget* ref_temp = nullptr;
    GtkWidget* real_temp = nullptr;
    GtkWidget* pct = nullptr;
    GtkWidget* c_stops = nullptr;
    GtkWidget* factor = nullptr;
    GtkWidget* adjust = nullptr;
    GtkWidget* add = nullptr;
    GtkWidget* correction_result = nullptr;
    GtkWidget* copy = nullptr;
    GtkWidget* apply = nullptr;
};

GtkWidget* tab_grid() {
    GtkWidget* g = form_grid();
    gtk_grid_set_row_spacing(GTK_GRID(g), 6);
    gtk_container_set_border_width(GTK_CONTAINER(g), 12);
    return g;
}

// ---- Dilution

void dilution_changed(ToolsWindow& w) {
    DilutionTab& d = w.st.dilution;
    d.ratio = entry_text(w.ratio);
    d.known = combo_active(w.known);
    d.volume = entry_text(w.volume);
    dilution_update(d);
    set_label_text(w.dilution_result, d.result);
}

GtkWidget* dilution_tab(ToolsWindow& w) {
    const DilutionTab& d = w.st.dilution;
    GtkWidget* g = tab_grid();
    w.ratio = form_entry(d.ratio, 8);
    grid_row(g, 0, t::kRatio, w.ratio, form_label(t::kRatioHint));
    w.known = form_combo(kDilutionKnownItems, kDilutionKnownCount, d.known);
    w.volume = form_entry(d.volume, 8);
    GtkWidget* volume_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(volume_box), w.known, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(volume_box), w.volume, FALSE, FALSE, 0);
    grid_row(g, 1, t::kKnown, volume_box);
    w.dilution_result = wrapping_label(d.result);
    gtk_widget_set_margin_top(w.dilution_result, 10);
    gtk_grid_attach(GTK_GRID(g), w.dilution_result, 0, 2, 2, 1);
    for (GtkWidget* x : {w.ratio, w.known, w.volume})
        on_signal(x, "changed", [&w] { dilution_changed(w); });
    return g;
}

// ---- Conversions

void show_conversions(ToolsWindow& w) {
    const ConversionsTab& c = w.st.conversions;
    set_entry_text(w.ml, c.ml);
    set_entry_text(w.oz, c.oz);
    set_entry_text(w.celsius, c.celsius);
    set_entry_text(w.fahrenheit, c.fahrenheit);
}

void read_conversions(ToolsWindow& w) {
    ConversionsTab& c = w.st.conversions;
    c.ml = entry_text(w.ml);
    c.oz = entry_text(w.oz);
    c.ounce = combo_active(w.ounce);
    c.celsius = entry_text(w.celsius);
    c.fahrenheit = entry_text(w.fahrenheit);
}

using ConversionStep = bool (*)(ConversionsTab&, bool);

void conversion_changed(ToolsWindow& w, GtkWidget* entry, ConversionStep step) {
    read_conversions(w);
    // Only the entry being typed in drives the other one.
    if (step(w.st.conversions, gtk_widget_has_focus(entry) != FALSE)) show_conversions(w);
}

GtkWidget* conversions_tab(ToolsWindow& w) {
    const ConversionsTab& c = w.st.conversions;
    GtkWidget* g = tab_grid();
    w.ml = form_entry(c.ml, 10);
    grid_row(g, 0, t::kMl, w.ml);
    w.oz = form_entry(c.oz, 10);
    w.ounce = form_combo(kOunceItems, kOunceCount, c.ounce);
    grid_row(g, 1, t::kOz, w.oz, w.ounce);
    w.celsius = form_entry(c.celsius, 10);
    grid_row(g, 2, t::kCelsius, w.celsius);
    w.fahrenheit = form_entry(c.fahrenheit, 10);
    grid_row(g, 3, t::kFahrenheit, w.fahrenheit);
    GtkWidget* note = wrapping_label(t::kConversionsNote);
    gtk_widget_set_margin_top(note, 14);
    gtk_grid_attach(GTK_GRID(g), note, 0, 4, 2, 1);

    on_signal(w.ml, "changed", [&w] { conversion_changed(w, w.ml, conversions_ml_changed); });
    on_signal(w.oz, "changed", [&w] { conversion_changed(w, w.oz, conversions_oz_changed); });
    on_signal(w.celsius, "changed",
              [&w] { conversion_changed(w, w.celsius, conversions_celsius_changed); });
    on_signal(w.fahrenheit, "changed",
              [&w] { conversion_changed(w, w.fahrenheit, conversions_fahrenheit_changed); });
    on_signal(w.ounce, "changed", [&w] {
        read_conversions(w);
        conversions_ounce_changed(w.st.conversions);
        show_conversions(w);
    });
    return g;
}

// ---- Capacity

void capacity_changed(ToolsWindow& w) {
    CapacityTab& c = w.st.capacity;
    c.litres = entry_text(w.litres);
    c.per_litre = entry_text(w.per_litre);
    c.format = combo_active(w.format);
    c.used = entry_text(w.used);
    c.now = entry_text(w.now);
    capacity_update(c);
    set_label_text(w.capacity_result, c.result);
}

GtkWidget* capacity_tab(ToolsWindow& w) {
    const CapacityTab& c = w.st.capacity;
    GtkWidget* g = tab_grid();
    w.litres = form_entry(c.litres, 8);
    grid_row(g, 0, t::kLitres, w.litres);
    w.per_litre = form_entry(c.per_litre, 8);
    grid_row(g, 1, t::kPerLitre, w.per_litre, form_label(t::kPerLitreHint));
    w.format = form_combo(kFilmFormatItems, kFilmFormatCount, c.format);
    grid_row(g, 2, t::kFormat, w.format);
    w.used = form_entry(c.used, 8);
    grid_row(g, 3, t::kUsed, w.used);
    w.now = form_entry(c.now, 8);
    grid_row(g, 4, t::kNow, w.now);
    w.capacity_result = wrapping_label(c.result);
    gtk_widget_set_margin_top(w.capacity_result, 10);
    gtk_grid_attach(GTK_GRID(g), w.capacity_result, 0, 5, 2, 1);
    for (GtkWidget* x : {w.litres, w.per_litre, w.format, w.used, w.now})
        on_signal(x, "changed", [&w] { capacity_changed(w); });
    return g;
}

// ---- Push / Pull

void push_pull_changed(ToolsWindow& w) {
    PushPullTab& p = w.st.push_pull;
    p.developer = combo_active(w.developer);
    p.stops_item = combo_active(w.pp_stops);
    p.base = entry_text(w.base);
    push_pull_update(w.ctx->db, p);
    set_label_text(w.push_pull_result, p.result);
}

GtkWidget* push_pull_tab(ToolsWindow& w) {
    const PushPullTab& p = w.st.push_pull;
    GtkWidget* g = tab_grid();
    std::vector<const char*> names{kDefaultDeveloperItem};
    for (const auto& n : p.developers)
        names.push_back(n.c_str());
    w.developer = form_combo(names.data(), static_cast<int>(names.size()), p.developer);
    grid_row(g, 0, t::kDeveloper, w.developer);
    w.pp_stops = form_combo(kToolsStopsItems, kToolsStopsCount, p.stops_item);
    grid_row(g, 1, t::kStops, w.pp_stops);
    w.base = form_entry(p.base, 8);
    grid_row(g, 2, t::kBase, w.base, form_label(t::kBaseHint));
    w.push_pull_result = wrapping_label(p.result);
    gtk_widget_set_margin_top(w.push_pull_result, 10);
    gtk_grid_attach(GTK_GRID(g), w.push_pull_result, 0, 3, 2, 1);
    for (GtkWidget* x : {w.developer, w.pp_stops, w.base})
        on_signal(x, "changed", [&w] { push_pull_changed(w); });
    return g;
}

// ---- Correction

void show_correction(ToolsWindow& w) {
    const CorrectionTab& c = w.st.correction;
    set_label_text(w.correction_result, c.result);
    gtk_widget_set_sensitive(w.copy, c.copy_enabled);
    gtk_widget_set_sensitive(w.apply, c.apply_enabled);
}

void correction_changed(ToolsWindow& w) {
    CorrectionTab& c = w.st.correction;
    c.start = entry_text(w.start);
    c.ref_temp = entry_text(w.ref_temp);
    c.real_temp = entry_text(w.real_temp);
    c.pct = entry_text(w.pct);
    c.stops_item = combo_active(w.c_stops);
    c.factor = entry_text(w.factor);
    c.adjust = entry_text(w.adjust);
    c.add = entry_text(w.add);
    correction_tab_update(w.ctx->db, c);
    show_correction(w);
}

GtkWidget* correction_tab(ToolsWindow& w) {
    const CorrectionTab& c = w.st.correction;
    GtkWidget* g = tab_grid();
    gtk_grid_set_row_spacing(GTK_GRID(g), 4);
    w.start = form_entry(c.start, 8);
    w.step_label = form_label(c.step_label.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(w.step_label), PANGO_ELLIPSIZE_END);
    grid_row(g, 0, t::kStart, w.start, w.step_label);

    w.ref_temp = form_entry(c.ref_temp, 6);
    w.real_temp = form_entry(c.real_temp, 6);
    w.pct = form_entry(c.pct, 5);
    GtkWidget* temps = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(temps), form_label(t::kRealTemp), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(temps), w.real_temp, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(temps), form_label(t::kPct), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(temps), w.pct, FALSE, FALSE, 0);
    grid_row(g, 1, t::kRefTemp, w.ref_temp, temps);

    // Two short controls share a row so that the result keeps its room.
    w.c_stops = form_combo(kToolsStopsItems, kToolsStopsCount, c.stops_item);
    w.factor = form_entry(c.factor, 6);
    GtkWidget* factor_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(factor_box), form_label(t::kFactor), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(factor_box), w.factor, FALSE, FALSE, 0);
    grid_row(g, 2, t::kStops, w.c_stops, factor_box);
    w.adjust = form_entry(c.adjust, 8);
    grid_row(g, 3, t::kAdjust, w.adjust, form_label(t::kAdjustHint));
    w.add = form_entry(c.add, 8);
    grid_row(g, 4, t::kAdd, w.add, form_label(t::kAddHint));

    w.correction_result = wrapping_label(c.result);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_scale_new(1.1));
    gtk_label_set_attributes(GTK_LABEL(w.correction_result), attrs);
    pango_attr_list_unref(attrs);
    gtk_widget_set_margin_top(w.correction_result, 4);
    // Whatever the text, the window keeps its size.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroller), w.correction_result);
    gtk_widget_set_vexpand(scroller, TRUE);
    // Tab goes from the last entry straight to the buttons.
    gtk_widget_set_can_focus(scroller, FALSE);
    gtk_grid_attach(GTK_GRID(g), scroller, 0, 5, 2, 1);

    w.copy = form_button(t::kCopy);
    w.apply = form_button(t::kApply);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(buttons), w.copy, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), w.apply, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(g), buttons, 0, 6, 2, 1);

    for (GtkWidget* x :
         {w.start, w.ref_temp, w.real_temp, w.pct, w.c_stops, w.factor, w.adjust, w.add})
        on_signal(x, "changed", [&w] { correction_changed(w); });
    on_signal(w.copy, "clicked", [&w] {
        if (std::optional<std::string> text = correction_copy_text(w.st.correction))
            gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text->c_str(), -1);
    });
    on_signal(w.apply, "clicked", [&w] {
        if (correction_apply(*w.ctx, w.st.correction)) close_modal(w.window);
    });
    return g;
}

} // namespace

void run_tools_window(AppContext& ctx, GtkWindow* parent, bool from_main) {
    ToolsWindow w;
    w.ctx = &ctx;
    w.st = open_tools_state(ctx, from_main);
    w.window = new_modal_window(kToolsTitle, parent, kToolsWidth, kToolsHeight);
    use_window_look(w.window, WindowLook::Tools);

    GtkWidget* notebook = gtk_notebook_new();
    const std::pair<const char*, GtkWidget*> tabs[] = {
        {t::kDilutionTab, dilution_tab(w)},     {t::kConversionsTab, conversions_tab(w)},
        {t::kCapacityTab, capacity_tab(w)},     {t::kPushPullTab, push_pull_tab(w)},
        {t::kCorrectionTab, correction_tab(w)},
    };
    for (const auto& [title, page] : tabs)
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new(title));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), sound_levels_tab(ctx), gtk_label_new("Sons"));
    show_correction(w);

    GtkWidget* close = form_button(t::kClose);
    on_signal(close, "clicked", [&w] { close_modal(w.window); });
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 8);
    gtk_box_pack_start(GTK_BOX(box), notebook, TRUE, TRUE, 0);
    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_end(GTK_BOX(bottom), close, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(w.window), box);

    ModalWindow modal{w.window, parent, {}};
    run_modal_window(modal);
}

} // namespace tempiro
