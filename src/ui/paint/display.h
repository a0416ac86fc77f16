#pragma once
// The main display, drawn from plain data onto any cairo surface.
#include <cairo.h>

#include "ui/paint/display_model.h"

namespace tempiro {

// Draws the whole surface: width and height in device pixels, with the
// cairo context in device pixels too (identity matrix). Nothing survives from
// one draw to the next. A context in an error state is left alone.
void draw_main_display(cairo_t* cr, int width, int height, const DisplayModel& m);

} // namespace tempiro
