#pragma once
// The main display, drawn from plain data onto any cairo surface.
#include <cairo.h>

#include "display/display_model.h"

namespace tempiro {

// Draws the whole surface: width and height in device pixels, and the cairo
// context's user units are device pixels too (a window with a scale factor f
// draws after cairo_scale(cr, 1 / f, 1 / f)). Lengths and fonts follow
// m.scale. A context in an error state is left alone.
void draw_main_display(cairo_t* cr, int width, int height, const DisplayModel& m);

} // namespace tempiro
