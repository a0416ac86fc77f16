#pragma once
// The keyboard commands of the main window, run on the whole program: they
// open windows, start and stop countdowns, and quit.
#include "app/keys.h"

namespace tempiro {

struct AppContext;

// Runs one command; true only for a confirmed quit.
bool dispatch_command(AppContext& ctx, Command command);
// The keys of the scenario chooser while it is open: Up and Down move the
// highlight, S and Return choose, Escape closes; others do nothing.
void chooser_key(AppContext& ctx, Command command);
// Asks first while a step counts down; true when the program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
