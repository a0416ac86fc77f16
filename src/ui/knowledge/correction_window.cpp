/*
 * Runs the correction dialog as a modal window around one CorrectionDialogState. Edits to the
 * conditions and to most of the coefficient panel go through recompute, which copies the controls
 * into the state, has the scenario layer update it, and shows the resulting texts and curves. The
 * stock entry only stores its text. The signal handlers hold a reference to the CorrectionWindow,
 * a local of run_correction_window, so the GTK window must not outlive that call. The frames have
 * to be built before the first show_result, which writes to their labels.
 */
#include "ui/knowledge/correction_window.h"

#include <cstdio>

#include "app/context.h"
#include "scenarios/correction_dialog.h"
#include "seams/windows.h"
#include "ui/gtk/dialog_fonts.h"
#include "ui/gtk/modal.h"
#include "ui/gtk/style.h"
#include "ui/gtk/widgets.h"
#include "ui/gtk/window_stack.h"
#include "ui/knowledge/proposal_plot_view.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

// The dialog's state together with the widgets that show it. The frame builders fill in the
// pointers; the read and show functions use them without a null check, so they may run only after
// the builders.
struct CorrectionWindow {
    AppContext* ctx = nullptr;
    CorrectionDialogState st;
    // Stays 0 until an adoption gives a positive id, so leaving any other way returns 0.
    std::int64_t result = 0;
    // While true, recompute returns at once. Writing the first coefficient would otherwise emit
    // "changed", and read_widgets would copy the old texts of the entries not yet written over the
    // new values in the state.
    bool filling = false; // the window writes its own entries

    GtkWidget* window = nullptr;
    // The conditions, the coefficient panel and the result, top to bottom.
    GtkWidget *temperature{}, *dilution{}, *agitation{}, *prewash{}, *stops{}, *manual{};
    // In the order of coefficient_text: temperature, rotary, push, pull, dilution exponent.
    GtkWidget* coeff[5] = {};
    GtkWidget *auto_corr{}, *validated{}, *stock{};
    GtkWidget *time_label{}, *factors_label{}, *outside_label{}, *basis_label{}, *warnings_label{};
    ProposalPlotView plot;
};

// A colour of the palette as Pango markup reads it.
std::string markup_colour(Rgb c) {
    // Seven characters and the terminator are needed for components up to 255: red 255, green 128,
    // blue 0 gives "#ff8000".
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Maps a panel index to its text in the state. Building, reading and filling the entries all go
// through it, so one order holds for the three. The index must be 0 to 4; it is not checked.
std::string* coefficient_text(CorrectionDialogState& st, int i) {
    std::string* texts[5] = {&st.panel.temp_coeff_pct, &st.panel.rotary_reduction,
                             &st.panel.push_factor, &st.panel.pull_factor,
                             &st.panel.dilution_exponent};
    return texts[i];
}

// Copies the controls into the state as they stand. Numbers stay the text that was typed,
// half-finished or not, and are not parsed here. The result texts and curves are left alone until
// the scenario layer changes them.
void read_widgets(CorrectionWindow& w) {
    CorrectionDialogState& st = w.st;
    st.temperature = entry_text(w.temperature);
    st.dilution = entry_text(w.dilution);
    st.agitation = chosen_index(w.agitation);
    st.prewash = is_active(w.prewash);
    st.stops_item = chosen_index(w.stops);
    st.manual_factor = entry_text(w.manual);
    for (int i = 0; i < 5; ++i)
        *coefficient_text(st, i) = entry_text(w.coeff[i]);
    st.panel.auto_corr = is_active(w.auto_corr);
    st.panel.coeff_validated = is_active(w.validated);
    st.panel.stock_film_pct = entry_text(w.stock);
}

// Shows the results the state already holds and computes nothing, so the state must be brought up
// to date first.
void show_result(CorrectionWindow& w) {
    // Beyond the tables, the time and its reasons in the warning colour.
    const bool night = w.ctx->display.night_mode;
    // A span attribute, for example foreground="#ff8000", which set_span_markup receives beside
    // the text.
    const std::string warning = "foreground=\"" + markup_colour(palette_for(night).warning) + "\"";
    set_span_markup(w.time_label, w.st.time_text,
                    w.st.outside_text.empty() ? std::string() : warning);
    set_span_markup(w.outside_label, w.st.outside_text, warning);
    // An empty label would still take its spacing in the box, so it is hidden while there is
    // nothing to say.
    gtk_widget_set_visible(w.outside_label, !w.st.outside_text.empty());
    show_proposal_plot(w.plot, w.st.curves, night);
    set_label_text(w.factors_label, w.st.factors_text);
    set_label_text(w.basis_label, w.st.basis_text);
    // The warnings end with a line feed; the label needs no empty last line.
    std::string warnings = w.st.warnings_text;
    // Takes off one line feed only: "a\nb\n" becomes "a\nb". The test for empty comes first
    // because back() on an empty string is undefined.
    if (!warnings.empty() && warnings.back() == '\n') warnings.pop_back();
    set_label_text(w.warnings_label, warnings);
}

// Writes the state's panel into its controls, for when the state changed by something other than
// typing. The conditions are not touched. Since recompute is held off meanwhile, the caller has to
// show the result itself.
void fill_panel(CorrectionWindow& w) {
    w.filling = true;
    for (int i = 0; i < 5; ++i)
        set_entry_text(w.coeff[i], *coefficient_text(w.st, i));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.auto_corr), w.st.panel.auto_corr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.validated), w.st.panel.coeff_validated);
    set_entry_text(w.stock, w.st.panel.stock_film_pct);
    w.filling = false;
}

// Runs at each edit, so the result follows the typing. The order matters: the update works on the
// state, not on the widgets, and the labels show what the update left there.
void recompute(CorrectionWindow& w) {
    if (w.filling) return;
    read_widgets(w);
    correction_dialog_update(w.st);
    show_result(w);
}

GtkWidget* conditions_frame(CorrectionWindow& w) {
    namespace t = correction_text;
    const CorrectionDialogState& st = w.st;
    GtkWidget* g = form_grid();
    w.temperature = form_entry(st.temperature, 10);
    w.dilution = form_entry(st.dilution, 16);
    w.agitation = form_combo(kCorrectionAgitationItems, st.agitation);
    w.prewash = gtk_check_button_new_with_label(t::kPrewash);
    w.stops = form_combo(labels_of(kCorrectionStopsItems), st.stops_item);
    w.manual = form_entry(st.manual_factor, 10);

    grid_row(g, 0, t::kTemperature, w.temperature);
    grid_row(g, 1, t::kDilution, w.dilution, new_label(t::kDilutionHint));
    grid_row(g, 2, t::kAgitation, w.agitation);
    // No label in the first column: the check box carries its own text.
    grid_row(g, 3, nullptr, w.prewash);
    grid_row(g, 4, t::kStops, w.stops);
    grid_row(g, 5, t::kManual, w.manual, new_label(t::kManualHint));
    return form_frame(t::kConditions, g);
}

GtkWidget* coefficient_frame(CorrectionWindow& w) {
    namespace p = panel_text;
    GtkWidget* g = form_grid();
    const char* labels[5] = {p::kTempCoeff, p::kRotary, p::kPush, p::kPull, p::kExponent};
    // Three pairs on the first row, two on the second: in the panel's order.
    for (int i = 0; i < 5; ++i) {
        w.coeff[i] = form_entry(*coefficient_text(w.st, i), 7);
        // Each pair takes two grid columns, label then entry. For i = 4 the row is 1 and the
        // column 2, so the label sits in column 2 and the entry in column 3.
        const int row = i / 3, col = (i % 3) * 2;
        gtk_grid_attach(GTK_GRID(g), new_label(labels[i]), col, row, 1, 1);
        gtk_grid_attach(GTK_GRID(g), w.coeff[i], col + 1, row, 1, 1);
    }
    GtkWidget* save = form_button(p::kSave);
    GtkWidget* defaults = form_button(p::kDefaults);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(buttons), save, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), defaults, FALSE, FALSE, 0);
    // Row 2 lies under the two rows of coefficients, and the six columns are the width of three
    // pairs.
    gtk_grid_attach(GTK_GRID(g), buttons, 0, 2, 6, 1);

    w.auto_corr = gtk_check_button_new_with_label(p::kAuto);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.auto_corr), w.st.panel.auto_corr);
    gtk_widget_set_tooltip_text(w.auto_corr, p::kAutoTip);
    w.validated = gtk_check_button_new_with_label(p::kValidated);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.validated), w.st.panel.coeff_validated);
    gtk_widget_set_tooltip_text(w.validated, p::kValidatedTip);
    w.stock = form_entry(w.st.panel.stock_film_pct, 7);
    gtk_widget_set_tooltip_text(w.stock, p::kStockTip);
    GtkWidget* stock_label = new_label(p::kStock);
    gtk_widget_set_tooltip_text(stock_label, p::kStockTip);
    GtkWidget* flags = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_pack_start(GTK_BOX(flags), w.auto_corr, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(flags), w.validated, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(flags), stock_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(flags), w.stock, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(g), flags, 0, 3, 6, 1);

    // Reads the controls first, so that what is saved is what the entries show, the stock text
    // included.
    on_signal(save, "clicked", [&w] {
        read_widgets(w);
        correction_dialog_save_coefficients(w.ctx->sv.db, w.ctx->sv.dialogs, w.st,
                                            w.ctx->stock_notice);
    });
    // The controls are read first so that the typed conditions survive. The defaults then replace
    // values in the state, fill_panel writes them out with recompute held off, and one show_result
    // displays the result as the state now has it.
    on_signal(defaults, "clicked", [&w] {
        read_widgets(w);
        correction_dialog_defaults(w.st);
        fill_panel(w);
        show_result(w);
    });
    return form_frame(w.st.panel_title.c_str(), g);
}

GtkWidget* result_frame(CorrectionWindow& w) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    w.time_label = new_label("");
    use_dialog_bold_font(w.time_label);
    w.factors_label = wrapping_label("");
    w.outside_label = wrapping_label("");
    // gtk_widget_show_all would otherwise reveal this label even when empty; its visibility
    // belongs to show_result alone.
    gtk_widget_set_no_show_all(w.outside_label, TRUE);
    w.basis_label = wrapping_label("");
    w.warnings_label = wrapping_label("");
    use_text_role(w.warnings_label, TextRole::Warning);
    // However many warnings there are, the window keeps its size.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // No horizontal scrolling: the labels wrap to the width instead, and a vertical bar appears
    // when the texts are too tall.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    // What the time rests on, then the warnings: the basis comes first so
    // that the user reads which sheet the proposal follows.
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(texts), w.basis_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(texts), w.warnings_label, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(scroller), texts);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_box_pack_start(GTK_BOX(box), w.time_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), w.outside_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), w.factors_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), scroller, TRUE, TRUE, 0);
    GtkWidget* frame = form_frame(correction_text::kResult, box);
    gtk_widget_set_vexpand(frame, TRUE);
    return frame;
}

// Connected once the controls have their starting values, so that building the window triggers no
// recomputation. The stock entry is left out: its own handler stores the text without computing
// anything.
void connect_recompute(CorrectionWindow& w) {
    // The handlers need not know which control changed, since recompute reads them all.
    for (GtkWidget* e : {w.temperature, w.dilution, w.manual, w.coeff[0], w.coeff[1], w.coeff[2],
                         w.coeff[3], w.coeff[4]})
        on_signal(e, "changed", [&w] { recompute(w); });
    for (GtkWidget* c : {w.agitation, w.stops})
        on_signal(c, "changed", [&w] { recompute(w); });
    for (GtkWidget* b : {w.prewash, w.auto_corr, w.validated})
        on_signal(b, "toggled", [&w] { recompute(w); });
}

} // namespace

std::int64_t run_correction_window(AppContext& ctx, GtkWindow* parent, std::int64_t line_id) {
    std::optional<CorrectionDialogState> st = open_correction_dialog(ctx.sv.db, line_id);
    // No state for this line: 0 is returned before any widget is created.
    if (!st) return 0;
    CorrectionWindow w;
    w.ctx = &ctx;
    // Has to precede the frames, which take their starting texts from w.st.
    w.st = std::move(*st);
    w.window = new_modal_window(kCorrectionWindow, parent);

    GtkWidget* box = window_box(w.window, 8, 10);
    gtk_box_pack_start(GTK_BOX(box), wrapping_label(w.st.base_text), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), wrapping_label(w.st.source_text), FALSE, FALSE, 0);
    // The conditions and the coefficients, and beside them the plot of the
    // proposal, its two panels one above the other.
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(left), conditions_frame(w), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), coefficient_frame(w), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), left, TRUE, TRUE, 0);
    // Must be set before the first show_result: the panels are laid out from it there, and a later
    // change of this flag alone would not be noticed, as only the curves and night mode are
    // compared.
    w.plot.stacked = true;
    gtk_box_pack_start(GTK_BOX(top), new_proposal_plot(w.plot, kCorrectionPlotWidth, -1), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), result_frame(w), TRUE, TRUE, 0);

    GtkWidget* adopt = form_button(correction_text::kAdopt);
    GtkWidget* cancel = form_button(correction_text::kCancel);
    GtkWidget* tools = form_button(correction_text::kTools);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(buttons), adopt, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), cancel, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(buttons), tools, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);

    // Shows the result that came with the opened state, without a recomputation.
    show_result(w);
    connect_recompute(w);
    // Keeps the state in step with the entry, but the displayed time does not change with it.
    on_signal(w.stock, "changed", [&w] { w.st.panel.stock_film_pct = entry_text(w.stock); });
    // The result is shown again whether or not the adoption succeeds. Without a positive id the
    // window stays open with its entries, and the user can change them, try again or cancel.
    on_signal(adopt, "clicked", [&w] {
        read_widgets(w);
        const std::int64_t id = correction_dialog_adopt(w.ctx->sv.db, w.ctx->sv.dialogs, w.st);
        show_result(w);
        if (id > 0) {
            // Stored before closing, because this is what run_correction_window returns after the
            // modal run.
            w.result = id;
            close_modal(w.window);
        }
    });
    on_signal(cancel, "clicked", [&w] { close_modal(w.window); });
    on_signal(tools, "clicked", [&w] { w.ctx->sv.windows.open_tools(false); });

    ModalWindow modal{w.window, parent, {}};
    run_modal_window(modal);
    return w.result;
}

// Opened from another window, it is modal over that one.
std::int64_t GtkWindows::open_correction(std::int64_t line_id) {
    // Without a context no window opens, and the caller gets the same 0 as when nothing is
    // adopted.
    return ctx ? run_correction_window(*ctx, window_stack().innermost(), line_id) : 0;
}

} // namespace tempiro
