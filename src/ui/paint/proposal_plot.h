#pragma once
// The plot of a proposed development time, drawn from plain data with
// cairo and pango: one panel against the bath temperature, one against the
// EI. The published lines are dots, the proposal a curve (dashed in the
// warning colour where it lies beyond the makers' tables), the user's
// conditions a marked point. Colours come from the display's palette, so
// that by night the plot is red on black like everything else.
#include <cairo.h>
#include <string>
#include <vector>

#include "display/display_model.h"

namespace tempiro {

struct PlotSample {
    double x = 0; // °C, or EI
    double seconds = 0;
    bool outside = false;
};

struct PlotDot {
    double x = 0;
    double seconds = 0;
    std::string label; // what the tooltip says: the time, the conditions, the sheet
};

struct PlotPanel {
    std::string title; // "Selon la température"
    bool ei = false;   // the x axis in stops of EI, labelled in EI
    std::vector<PlotSample> samples;
    std::vector<PlotDot> dots;
    bool has_marker = false;
    double marker_x = 0;
    double marker_seconds = 0;
    bool marker_outside = false;
};

struct ProposalPlot {
    std::vector<PlotPanel> panels; // side by side, left to right
    bool stacked = false;          // ... or one above the other
};

// Draws the plot on the whole surface, width and height in user units. A
// context in an error state is left alone.
void draw_proposal_plot(cairo_t* cr, int width, int height, const ProposalPlot& plot,
                        const Palette& palette);

// The dot at a point of a surface of that size, for its tooltip.
struct PlotHit {
    int panel = -1;
    int dot = -1;
    bool found() const { return panel >= 0 && dot >= 0; }
};
PlotHit proposal_plot_hit(int width, int height, const ProposalPlot& plot, double x, double y);

// Where a dot or a sample lands on a surface of that size (for the tests).
struct PlotPoint {
    double x = 0, y = 0;
};
PlotPoint proposal_plot_position(int width, int height, const ProposalPlot& plot, int panel,
                                 double x, double seconds);

} // namespace tempiro
