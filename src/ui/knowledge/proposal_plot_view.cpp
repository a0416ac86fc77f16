/*
 * Turns a proposal's curves into two plot panels and shows them in a GTK drawing area.
 * show_proposal_plot stores the new picture in the view and asks for a redraw; the draw and
 * tooltip handlers read the view later, whenever GTK calls them.
 */
#include "ui/knowledge/proposal_plot_view.h"

#include "ui/gtk/signals.h"
#include "ui/gtk/widgets.h"

namespace tempiro {

namespace {

// An invalid curve still gives a panel with its title, only without samples, dots or marker, so
// both panels are present whatever the data.
PlotPanel panel_of(const ProposalCurve& c, const char* title, bool ei) {
    PlotPanel p;
    p.title = title;
    p.ei = ei;
    if (!c.valid) return p;
    for (const CurveSample& s : c.samples)
        p.samples.push_back({s.x, s.seconds, s.outside});
    for (const CurveDot& d : c.dots)
        p.dots.push_back({d.x, d.seconds, d.text + "\n" + d.source});
    p.has_marker = true;
    p.marker_x = c.marker_x;
    p.marker_seconds = c.marker_seconds;
    p.marker_outside = c.marker_outside;
    return p;
}

} // namespace

ProposalPlot plot_of(const ProposalCurves& curves, bool stacked) {
    ProposalPlot plot;
    plot.stacked = stacked;
    plot.panels.push_back(panel_of(curves.temperature, "Temps selon la température (°C)", false));
    plot.panels.push_back(panel_of(curves.ei, "Temps selon l'EI", true));
    return plot;
}

GtkWidget* new_proposal_plot(ProposalPlotView& view, int width, int height) {
    view.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(view.area, width, height);
    set_accessible_name(view.area, "Courbe du temps proposé");
    on_signal<gboolean(GtkWidget*, cairo_t*)>(
        view.area, "draw", [&view](GtkWidget* w, cairo_t* cr) {
            draw_proposal_plot(cr, gtk_widget_get_allocated_width(w),
                               gtk_widget_get_allocated_height(w), view.plot,
                               palette_for(view.night));
            return TRUE;
        });
    // The sheet of a published point, under the pointer.
    gtk_widget_set_has_tooltip(view.area, TRUE);
    on_signal<gboolean(GtkWidget*, gint, gint, gboolean, GtkTooltip*)>(
        view.area, "query-tooltip",
        [&view](GtkWidget* w, gint x, gint y, gboolean, GtkTooltip* tip) -> gboolean {
            // Uses the same current size as the draw handler, so the hit test matches the dots as
            // drawn, even after a resize.
            const PlotHit hit =
                proposal_plot_hit(gtk_widget_get_allocated_width(w),
                                  gtk_widget_get_allocated_height(w), view.plot, x, y);
            if (!hit.found()) return FALSE;
            const PlotPanel& p = view.plot.panels[static_cast<size_t>(hit.panel)];
            gtk_tooltip_set_text(tip, p.dots[static_cast<size_t>(hit.dot)].label.c_str());
            return TRUE;
        });
    return view.area;
}

void show_proposal_plot(ProposalPlotView& view, const ProposalCurves& curves, bool night) {
    // An empty description means nothing has been shown yet. Without that test, a first call with
    // empty curves would equal the default view and leave the area undescribed. The fallback text
    // below keeps the description non-empty from then on.
    if (curves == view.shown && night == view.night && !view.described.empty()) return;
    view.shown = curves;
    view.night = night;
    view.plot = plot_of(curves, view.stacked);
    view.described = describe_curves(curves);
    if (view.described.empty()) view.described = "Pas de courbe";
    atk_object_set_description(gtk_widget_get_accessible(view.area), view.described.c_str());
    gtk_widget_queue_draw(view.area);
}

} // namespace tempiro
