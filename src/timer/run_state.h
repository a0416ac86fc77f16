#pragma once
// The running state, saved after every change so that a crash or a sleep
// never loses a countdown, and offered for resumption at the next start.
namespace tempiro {

struct AppContext;

// Saves the timer state in one transaction (only once persistence is enabled).
void save_run_state(AppContext& ctx);
// At start: is there a saved state to offer? Sets ctx.resume_pending.
bool read_pending_run_state(AppContext& ctx);
// Asks whether to resume and applies the saved state on Yes.
void resume_prompt(AppContext& ctx);
void clear_run_state(AppContext& ctx);
// At shut-down: keeps a running countdown, clears otherwise; then disables persistence.
void final_save(AppContext& ctx);

} // namespace tempiro
