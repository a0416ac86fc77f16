#pragma once
// The keyboard commands of the main window, run on the whole program: they
// open windows, start and stop countdowns, and quit.
#include "timer/commands.h"

namespace tempiro {

struct AppContext;

// Runs one command; returns non-zero only for a confirmed quit.
int dispatch_command(AppContext& ctx, int command);
// Asks first while a step counts down; true when the program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
