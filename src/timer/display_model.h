#pragma once
// Turns the state of a run into what the main display shows. Every text rule
// of the display lives here, headless; the painter only places and colours.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/paint/display_model.h"

namespace tempiro {

struct AppContext;
struct TimerEngine;

// Everything that blinks follows the tick: 450 ms on, 450 ms off.
inline constexpr std::int64_t kBlinkMs = 450;
inline bool blink_phase_on(std::int64_t tick) {
    std::int64_t q = tick / kBlinkMs;
    if (tick < 0 && tick % kBlinkMs != 0) --q; // floor, should a tick ever be negative
    return q % 2 == 0;
}

// The line about the current scenario: memo times and films, or the process
// temperature; also shown once at start-up.
std::string information_text(const TimerEngine& timer);

// One line for the windows that may open during a countdown (the memo): the
// running step, its time left and its agitation; empty when nothing runs.
std::string countdown_line(const AppContext& ctx);

// stock_notice: the stock-developer warning of the selected scenario
// (possibly empty), shown when no status message is visible.
DisplayModel build_display_model(AppContext& ctx, std::int64_t now_tick,
                                 std::string_view stock_notice = {});

// The user's scale from the "scale=" argument when given (even empty), else
// the ui_scale setting: a factor from 0.5 to 6.0 ("." or ","), or 0 for
// automatic; a text that is not a number as a whole is automatic.
double read_user_scale(const std::optional<std::string>& arg, const std::string& setting);
// The user's scale when set, else the screen's device-pixel ratio rounded to
// a quarter and kept within 1 to 4.
double effective_display_scale(double user_scale, double device_scale);
double resolve_display_scale(const std::optional<std::string>& arg, const std::string& setting,
                             double device_scale);
// Puts an effective scale in force; true when it changed (by more than 0.01),
// so that the caller lays out again.
bool apply_display_scale(AppContext& ctx, double effective);

} // namespace tempiro
