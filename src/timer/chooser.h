#pragma once
// The scenario chooser drawn over the main display (key S).
namespace tempiro {

struct AppContext;

// Opens the chooser with its highlight on the current scenario.
void chooser_open(AppContext& ctx);
// Handles a command number while the chooser is open (0, 1, 4, 13, 14;
// others are ignored).
void chooser_key(AppContext& ctx, int command);

} // namespace tempiro
