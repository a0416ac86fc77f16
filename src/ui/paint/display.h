#pragma once
// The main display, drawn from plain data onto any cairo surface.
#include <cairo.h>

namespace tempiro {
struct DisplayModel;
} // namespace tempiro
