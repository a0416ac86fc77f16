#pragma once
// The plot of a proposal in a window: a drawing area that draws the
// curves with the paint layer, says the source of a published point under
// the pointer, and tells its content in its accessible description.
#include <gtk/gtk.h>
#include <string>

#include "knowledge/proposal_curves.h"
#include "ui/paint/proposal_plot.h"

namespace tempiro {

struct ProposalPlotView {
    GtkWidget* area = nullptr;
    bool stacked = false; // the panels one above the other
    ProposalPlot plot;
    ProposalCurves shown;
    bool night = false;
    std::string described;
};

// The drawing area, at that size; the view must outlive it.
GtkWidget* new_proposal_plot(ProposalPlotView& view, int width, int height);
// Draws the curves again when they, or the night mode, changed.
void show_proposal_plot(ProposalPlotView& view, const ProposalCurves& curves, bool night);

// The paint layer's picture of the curves.
ProposalPlot plot_of(const ProposalCurves& curves, bool stacked);

} // namespace tempiro
