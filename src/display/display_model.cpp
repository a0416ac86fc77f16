/*
 * Computes what the main display shows from the timer session, the view state and the current
 * tick. build_display_model copies the view settings and the palette, fills the lines that need no
 * step, and returns early when there is none; otherwise it describes the selected step, another
 * running step if there is one, and the rows of the list. layout_input then passes the finished
 * model's measures on to the layout. The scale functions form a separate chain: the user's text
 * becomes a number, 0 meaning automatic, the screen's ratio stands in for 0, and
 * apply_display_scale stores the result in the view.
 */
#include "display/display_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glib.h>

#include "base/ui_numbers.h"
#include "base/values.h"
#include "display/chooser.h"
#include "display/display_state.h"
#include "seams/clock.h"
#include "timer/agitation.h"
#include "timer/pending_writes.h"
#include "timer/run_stage.h"
#include "timer/timer_state.h"

namespace tempiro {

namespace {

// Sign, digits with at most one point, an optional exponent: nothing else.
bool is_plain_decimal(std::string_view t) {
    size_t i = 0, digits = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    for (; i < t.size() && g_ascii_isdigit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && g_ascii_isdigit(t[i]); ++i)
            ++digits;
    // One digit on either side of the point is enough: ".5" and "5." pass, "-" and "." do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exponent = 0;
        for (; i < t.size() && g_ascii_isdigit(t[i]); ++i)
            ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over refuses the text: "1.2.3" stops at the second point, index 3 of 5.
    return i == t.size();
}

// A null result stands for "no such step", so callers can pass t.running without checking its
// range first.
const RunStep* step_at(const TimerState& t, int i) {
    if (i < 0 || i >= static_cast<int>(t.steps.size())) return nullptr;
    return &t.steps[static_cast<size_t>(i)];
}

std::string two_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

void append_part(std::string& text, const std::string& part) {
    if (!text.empty()) text += "   |   ";
    text += part;
}

ChooserView chooser_view(const TimerState& t, const DisplayState& view) {
    ChooserView v;
    const auto& list = t.scenarios;
    if (!view.chooser.open || list.empty()) return v;
    int count = static_cast<int>(list.size());
    int rows = chooser_shown_rows(t, view);
    // The highlight is clamped again and the first row worked out from it, not taken from the
    // view's stored first_row, so the highlighted row is among those built.
    int highlight = std::clamp(view.chooser.highlight, 0, count - 1);
    int first = chooser_first_row(highlight, rows);
    v.open = true;
    for (int i = first; i < first + rows && i < count; ++i) {
        const auto& [id, name] = list[static_cast<size_t>(i)];
        v.rows.push_back(id == t.scenario_id && id != 0 ? name + "   (actif)" : name);
        // Made relative to the visible rows: highlight 9 with first row 2 gives 7.
        if (i == highlight) v.highlight_row = i - first;
    }
    return v;
}

} // namespace

std::string information_text(const TimerState& timer) {
    if (timer.scenario_id == 0)
        return "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.";
    const ScenarioRecord& r = timer.scenario;
    std::string text;
    // A process shows its temperature and notes, any other kind its memo times; the film count
    // below is common to both. Zero or negative values count as not set, and a tolerance is shown
    // only with a temperature, a date only with a last time.
    if (r.proc_kind == ProcKind::Process) {
        text = "Procédé";
        if (r.target_temp > 0) {
            text += " : " + format_temperature_ui(r.target_temp) + " °C";
            if (r.temp_tol > 0) text += " (± " + format_temperature_ui(r.temp_tol) + ")";
        }
        if (!r.notes.empty()) text += "   " + r.notes;
    } else {
        if (r.memo_orig_sec > 0) text = "Temps d'origine " + format_duration(r.memo_orig_sec);
        if (r.memo_last_sec > 0) {
            std::string last = "dernier " + format_duration(r.memo_last_sec);
            if (r.memo_last_date > 0) {
                WallParts p = wall_parts(r.memo_last_date);
                last += " (" + two_digits(p.day) + "/" + two_digits(p.month) + ")";
            }
            append_part(text, last);
        }
    }
    if (r.memo_films > 0) append_part(text, std::to_string(r.memo_films) + " film(s)");
    return text;
}

std::string countdown_line(const TimerState& t) {
    const RunStep* running = step_at(t, t.running);
    if (!running || !t.counting_down()) return {};
    std::string line = running->Label + " : " + format_duration(running->RemainingSec);
    const AgitationModeInfo& mode = mode_info(running->Agit.Mode);
    // The order matters: an announced agitation under way comes before the mode's fixed note, and
    // the next agitation is given only when neither applies. A negative agit_next means there is
    // none to announce.
    if (mode.announced && t.agit_in)
        line += " — AGITATION / RETOURNEMENT (encore " + std::to_string(t.agit_left) + " s)";
    else if (mode.running_note)
        line += std::string(" — ") + mode.running_note;
    else if (mode.announced && t.agit_next >= 0)
        line += " — prochaine agitation dans " + format_duration(t.agit_next);
    return line;
}

// The information line takes the first that applies: a visible status message, the warning about
// pending writes, the stock notice, then the scenario's information text. Neither the session nor
// the view is changed, so the caller may build a model at every draw.
DisplayModel build_display_model(const TimerState& t, const DisplayState& view,
                                 std::int64_t now_tick, std::string_view stock_notice,
                                 bool notice_is_warning) {
    DisplayModel m;
    m.scale = view.scale;
    // At tick 1000 the quotient by 450 is 2, even, so the blink is on; at 500 it is 1 and off.
    m.blink_on = blink_phase_on(now_tick);
    m.night = view.night_mode;
    m.legend = view.legend;
    m.memo = view.memo;
    switch (run_stage(t)) {
    case RunStage::CountingDown:
        m.legend_rule = view.legend.counting_rule;
        break;
    case RunStage::Held:
        m.legend_rule = view.legend.held_rule;
        break;
    case RunStage::Idle:
        break;
    }
    // Set before any text is coloured: k refers to this palette inside the model, so night mode
    // reaches every colour taken from k below.
    m.colours = palette_for(m.night);
    const Palette& k = m.colours;
    m.panel = k.panel;
    m.title = t.title.empty() && t.scenario_id == 0 ? "Aucun scénario actif" : t.title;
    m.chooser = chooser_view(t, view);

    // The information line and the help are there even without a scenario:
    // that is when the user needs them most.
    if (t.status.visible(now_tick))
        m.info = {t.status.text, k.amber};
    else if (std::string pending = pending_warning(t.pending); !pending.empty())
        // Lasting: what the base refused is said until it is written.
        m.info = {std::move(pending), k.warning, m.night};
    else if (!stock_notice.empty() && notice_is_warning)
        m.info = {std::string(stock_notice), k.warning, m.night};
    else if (!stock_notice.empty())
        m.info = {std::string(stock_notice), k.amber};
    else
        m.info = {information_text(t), k.grey};
    m.muted = t.flags.muted;

    // scenario_pos counts from 0, the text from 1: position 1 of 3 reads "2 / 3".
    if (t.scenarios.size() >= 2 && t.scenario_id != 0)
        m.position =
            std::to_string(t.scenario_pos + 1) + " / " + std::to_string(t.scenarios.size());

    int n = static_cast<int>(t.steps.size());
    m.has_steps = n > 0;
    // Everything below needs a step; on this return the step fields and rows keep their defaults.
    if (n == 0) {
        m.notice = t.scenario_id == 0 ? kNoScenarioHint : kNoSteps;
        return m;
    }

    // The early return above ensures n - 1 is not negative, which std::clamp needs for its bounds
    // to be in order. The index is clamped for this model only; t.selected stays as it is.
    int sel_index = std::clamp(t.selected, 0, n - 1);
    const RunStep& sel = t.steps[static_cast<size_t>(sel_index)];
    const RunStep* running = step_at(t, t.running);
    bool sel_running = running && t.running == sel_index;
    // A continuous plan is always "in agitation" but has nothing to announce.
    bool agitating = running && t.agit_in && mode_info(running->Agit.Mode).announced;
    // The panel describes the selected step, so the blinking and the banner appear there only when
    // that step is the one agitating; otherwise the agitation is told in the other-step line.
    bool agitating_here = agitating && sel_running;
    auto paused = [](const RunStep& s) { return s.State == StepState::Paused; };

    if (agitating_here && m.blink_on) m.panel = k.panel_blink;
    m.selected_label = "Étape sélectionnée : " + sel.Label;

    // Either the banner or a state word is set, not both. Running is tested before finished and
    // paused, so a running step's word does not depend on its State.
    if (agitating_here) {
        m.agitation_banner = {
            "AGITATION / RETOURNEMENT   (encore " + std::to_string(t.agit_left) + " s)", k.orange};
    } else if (sel_running) {
        m.state_word = {"EN COURS", k.green};
        if (const char* note = mode_info(sel.Agit.Mode).running_note)
            m.state_word.text += std::string("   -   ") + note;
    } else if (sel.finished()) {
        m.state_word = {"TERMINÉ", k.red};
    } else if (paused(sel)) {
        m.state_word = {"EN PAUSE", k.paused};
    } else {
        m.state_word = {"PRÊT", k.grey};
    }

    if (sel_running && !agitating && mode_info(sel.Agit.Mode).announced && t.agit_next >= 0)
        m.next_agitation = {"Prochaine agitation dans " + format_duration(t.agit_next), k.amber};

    // Finished wins over agitation here, and shows a fixed 00:00 whatever RemainingSec holds.
    if (sel.finished()) {
        m.countdown = {"00:00", k.countdown_finished};
        // By night a dim 00:00 alone could pass for a step at rest.
        m.framed = m.night;
    } else if (agitating_here) {
        m.countdown = {format_duration(sel.RemainingSec), k.countdown_agitating};
    } else {
        // A paused step shares the ready colour; the state word tells the two apart.
        m.countdown = {format_duration(sel.RemainingSec),
                       sel_running ? k.countdown_running : k.countdown_ready};
    }

    if (mode_info(sel.Agit.Mode).marked)
        m.agitation_summary = {"Agitation : " + agitation_summary(sel.Agit), k.grey};

    if (sel.SessionCorrected)
        m.correction_note = {
            "Temps corrigé pour cette session (origine : " + format_duration(sel.NominalSec) + ")",
            k.amber};

    // While that step agitates, the line alternates with the blink between the orange text with
    // its prefix and the plain amber one.
    if (running && !sel_running) {
        std::string text = "Autre étape en cours : " + running->Label + "  [" +
                           format_duration(running->RemainingSec) + "]";
        if (agitating && m.blink_on)
            m.other_step = {"AGITATION - " + text, k.orange};
        else
            m.other_step = {text, k.amber};
    }

    // Both times are compared, since RemainingSec may exceed DurationSec: 360 s planned with 390 s
    // left gives 390. Taking all steps rather than the selected one keeps the width passed to the
    // layout the same when the selection moves.
    int longest = 0;
    for (const RunStep& s : t.steps)
        longest = std::max({longest, s.DurationSec, s.RemainingSec});
    m.widest_countdown = format_duration(longest);

    m.rows.reserve(t.steps.size());
    for (int i = 0; i < n; ++i) {
        const RunStep& s = t.steps[static_cast<size_t>(i)];
        bool is_running = running && i == t.running;
        DisplayRow row;
        row.selected = i == sel_index;
        row.agitated = mode_info(s.Agit.Mode).marked;
        // The first match decides: running, then finished, then selected. A selected step that
        // runs or is finished thus keeps its green, orange or red label, and row.selected alone
        // carries the selection.
        Rgb label = k.row_text;
        if (is_running && agitating)
            // By night hue cannot tell agitation from running: it blinks.
            label = !m.night || m.blink_on ? k.orange : k.row_text;
        else if (is_running)
            label = k.green;
        else if (s.finished())
            label = k.red;
        else if (row.selected)
            label = k.white;
        row.label = {two_digits(i + 1) + ". " + s.Label, label};
        // Running is tested first, so a running row gets no mark; a finished one gets its mark but
        // keeps the grey time.
        Rgb time = k.grey;
        if (is_running)
            time = k.green;
        else if (paused(s)) {
            time = k.paused;
            row.mark = {kPausedMark, k.paused};
        } else if (s.finished()) {
            // By night, when red is all there is, the word says it.
            row.mark = {kFinishedMark, k.red};
        }
        row.time = {format_duration(s.RemainingSec), time};
        m.rows.push_back(std::move(row));
    }
    return m;
}

// build_display_model does not set device_ratio, so a caller with a ratio other than 1 must put it
// in the model before this.
LayoutInput layout_input(const DisplayModel& m, int width, int height) {
    LayoutInput in;
    in.width = width;
    in.height = height;
    in.scale = m.scale;
    in.device_ratio = m.device_ratio;
    in.legend = m.legend;
    in.has_steps = m.has_steps;
    in.steps = static_cast<int>(m.rows.size());
    in.widest_countdown = m.widest_countdown;
    in.memo = m.memo;
    return in;
}

double read_user_scale(const std::optional<std::string>& arg, const std::string& setting) {
    // An argument that is given replaces the setting even when empty, and then means automatic.
    std::string value = trim(arg ? *arg : setting);
    if (value.empty() || ascii_lower(value) == "auto") return 0.0;
    // Both parsers below expect a point: "1,5" becomes "1.5".
    std::replace(value.begin(), value.end(), ',', '.');
    // "2x" is not a number, even though it starts with one.
    double x = is_plain_decimal(value) ? leading_decimal(value).value_or(0.0) : 0.0;
    // Out of range means automatic, not the nearest bound: "7" gives 0, not 6. The negated test
    // also turns away a NaN, for which both comparisons are false.
    if (!(x >= 0.5 && x <= 6.0)) return 0.0;
    return x;
}

double effective_display_scale(double user_scale, double device_scale) {
    if (user_scale > 0) return user_scale;
    // A ratio that is zero, negative, infinite or NaN counts as 1.
    double ratio = std::isfinite(device_scale) && device_scale > 0 ? device_scale : 1.0;
    // 1.3 gives 5.2, plus 0.5 and floored 5, so 1.25; 1.4 gives 6, so 1.5. The clamp then lifts
    // 0.5 to 1 and holds 5 at 4.
    double quarters = std::floor(ratio * 4 + 0.5) / 4;
    return std::clamp(quarters, 1.0, 4.0);
}

double resolve_display_scale(const std::optional<std::string>& arg, const std::string& setting,
                             double device_scale) {
    return effective_display_scale(read_user_scale(arg, setting), device_scale);
}

bool apply_display_scale(DisplayState& view, double effective) {
    // A small change is not stored, so the next one is still measured from the scale in force:
    // from 1.0, 1.008 is ignored, but 1.016 after it is applied.
    if (std::fabs(effective - view.scale) <= 0.01) return false;
    view.scale = effective;
    return true;
}

} // namespace tempiro
