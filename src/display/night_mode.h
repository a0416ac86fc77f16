#pragma once
// Night mode: the main display in deep red only and every other window in
// a dark red theme, for a room lit by a safelight. Key R, remembered.
namespace tempiro {

class Db;
struct DisplayState;
struct Services;
struct TimerState;

// Reads the remembered choice (setting night_mode, "1" = on).
void load_night_mode(Db& db, DisplayState& view);
// Sets it, remembers it and says so on the information line.
void set_night_mode(const Services& sv, TimerState& t, DisplayState& view, bool on);
void toggle_night_mode(const Services& sv, TimerState& t, DisplayState& view);

} // namespace tempiro
