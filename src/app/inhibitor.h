#pragma once
// Keeps the machine awake while a step counts down, by running
// systemd-inhibit with a sleep child for at most three hours.
namespace tempiro {

struct AppContext;

// Starts the inhibitor when counting down becomes true, kills it when it
// becomes false; nothing while the flag keeps its value.
void inhibitor_follow(AppContext& ctx, bool counting_down);

} // namespace tempiro
