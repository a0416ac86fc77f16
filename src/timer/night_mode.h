#pragma once
// Night mode: the main display in deep red only and every other window in
// a dark red theme, for a room lit by a safelight. Key R, remembered.
namespace tempiro {

struct AppContext;

// Reads the remembered choice (setting night_mode, "1" = on).
void load_night_mode(AppContext& ctx);
// Sets it, remembers it and says so on the information line.
void set_night_mode(AppContext& ctx, bool on);
void toggle_night_mode(AppContext& ctx);

} // namespace tempiro
