#pragma once
// The keyboard commands of the main window, run on the whole program: they
// open windows, start and stop countdowns, and quit.
#include "timer/keys.h"

namespace tempiro {

struct AppContext;

// Runs one command; true only for a confirmed quit.
bool dispatch_command(AppContext& ctx, Command command);
// Asks first while a step counts down; true when the program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
