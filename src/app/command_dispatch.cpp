/*
 * Turns the commands of the keyboard into calls on the timer, the windows and the scenario
 * chooser, which are all reached through the AppContext. dispatch_command serves the main window
 * and returns true only when the program may quit; chooser_key gives some of the same commands
 * another meaning for the chooser. Most commands that open a window are refused during a
 * countdown. Resetting and quitting ask first, and settle a step that is due both before and after
 * the question, because time goes on under a dialog. Windows that may have changed the scenarios
 * are followed by a fresh selection in the timer.
 */
#include "app/command_dispatch.h"

#include <string>

#include "app/context.h"
#include "display/chooser.h"
#include "seams/dialogs.h"
#include "seams/sounds.h"
#include "seams/windows.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/engine.h"

namespace tempiro {

namespace {

// Windows other than the memo would leave a countdown without its display.
bool refused_while_counting(AppContext& ctx, const char* message) {
    // On true the message is already on the status line and the caller only has to return.
    if (!ctx.timer.counting_down()) return false;
    show_status(ctx.sv, ctx.timer, message);
    return true;
}

constexpr const char* kStopToCreate = "Arrêtez l'étape en cours avant de créer un scénario";

void direct_editor(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate)) return;
    // 0 asks for a new scenario. Without a positive id in return the current selection stays.
    const std::int64_t id = ctx.sv.windows.open_editor(0);
    if (id > 0) select_scenario_by_id(ctx.sv, ctx.timer, id);
}

void wizard(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate)) return;
    const WizardResult r = ctx.sv.windows.open_wizard();
    // direct_editor repeats the countdown check and opens on a new scenario; nothing else in the
    // wizard's result is used.
    if (r.wants_full_editor) {
        direct_editor(ctx);
        return;
    }
    std::int64_t id = r.scenario_id;
    if (id > 0 && r.open_in_editor) {
        // Load what the editor saved last.
        const std::int64_t edited = ctx.sv.windows.open_editor(id);
        // An editor that returns no id does not lose the wizard's scenario: with 12 from the
        // wizard and 0 from the editor, 12 is still selected.
        if (edited > 0) id = edited;
    }
    if (id > 0) select_scenario_by_id(ctx.sv, ctx.timer, id);
}

// When open_admin returns false the timer is left untouched. Otherwise the stored scenario is
// selected again, and the display without a scenario takes over if that fails.
void administration(AppContext& ctx) {
    if (refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'ouvrir l'administration"))
        return;
    // Anything may have changed: reload the timer as at start.
    if (ctx.sv.windows.open_admin() && !select_stored_scenario(ctx.sv, ctx.timer))
        show_no_active_scenario(ctx.sv, ctx.timer);
}

void manager(AppContext& ctx) {
    if (refused_while_counting(ctx,
                               "Arrêtez l'étape en cours avant d'ouvrir la gestion des scénarios"))
        return;
    // A scenario picked in the manager wins. Without one, a change selects the current scenario
    // again, which may fail if it no longer exists; with neither, the timer is not touched.
    const ManagerResult r = ctx.sv.windows.open_manager();
    std::int64_t id = 0;
    if (r.scenario_id >= 1)
        id = r.scenario_id;
    else if (r.changed)
        id = ctx.timer.scenario_id;
    else
        return;
    if (!select_scenario_by_id(ctx.sv, ctx.timer, id)) show_no_active_scenario(ctx.sv, ctx.timer);
}

// Allowed during a countdown, so afterwards only the scenario's record is reloaded, where the
// other windows lead to a new selection.
void memo(AppContext& ctx) {
    if (ctx.timer.scenario_id == 0) {
        show_status(ctx.sv, ctx.timer, "Aucun scénario actif");
        return;
    }
    if (ctx.sv.windows.open_memo(ctx.timer.scenario_id)) reload_scenario_record(ctx.sv, ctx.timer);
}

// The passes go on under a question: the running step it was asked about may
// have ended (recorded, announced) before the answer. Then the answer changes
// nothing and the user is told; true in that case.
bool ended_under_question(AppContext& ctx, int asked, const std::string& label,
                          const char* outcome) {
    // The end instant may have passed without a pass having noticed it yet. Settling it first
    // makes the comparison with asked reliable.
    finish_running_if_due(ctx.sv, ctx.timer);
    if (ctx.timer.running == asked) return false;
    show_status(ctx.sv, ctx.timer,
                "L'étape « " + label + " » s'est terminée entre-temps : " + outcome);
    return true;
}

// Returns a copy, taken before the question: once the step has ended, running no longer leads to
// its label.
std::string running_label(const TimerState& t) {
    return t.has_step(t.running) ? t.steps[static_cast<size_t>(t.running)].Label : std::string();
}

void reset_selected(AppContext& ctx) {
    TimerState& t = ctx.timer;
    // After the end instant the step ends first, as Space would end it.
    finish_running_if_due(ctx.sv, ctx.timer);
    // Only the step that is counting down needs a confirmation; any other selected step is reset
    // at once.
    if (t.counting_down() && t.running == t.selected) {
        const int asked = t.running;
        const std::string label = running_label(t);
        // The order of the two tests matters: after a No the function returns without looking at
        // the step again. After a Yes, a step that ended meanwhile is not reset.
        if (!ask_yes_no(ctx.sv.dialogs, kMainTitle,
                        "Un décompte est en cours sur cette étape, souhaitez-vous vraiment la "
                        "réinitialiser ?",
                        Icon::Warning, Answer::No) ||
            ended_under_question(ctx, asked, label, "elle n'a pas été réinitialisée"))
            return;
    }
    reset_step(ctx.sv, ctx.timer, t.selected);
}

} // namespace

// True lets the program close. A Yes given after the step has ended still returns false: the
// question was about a countdown that is over, so the user is told and can press Escape again.
bool quit_decision(AppContext& ctx) {
    TimerState& t = ctx.timer;
    // A step already due ends here, so nobody is asked about a countdown that is over.
    finish_running_if_due(ctx.sv, ctx.timer);
    if (!t.counting_down()) return true;
    const int asked = t.running;
    const std::string label = running_label(t);
    return ask_yes_no(ctx.sv.dialogs, kMainTitle,
                      "Un décompte est en cours. Quitter quand même ?\n\nIl pourra être repris "
                      "au prochain lancement.",
                      Icon::Warning, Answer::No) &&
           !ended_under_question(ctx, asked, label, "Échap pour quitter");
}

bool dispatch_command(AppContext& ctx, Command command) {
    switch (command) {
    case CmdUp:
        move_selection(ctx.sv, ctx.timer, -1);
        break;
    case CmdDown:
        move_selection(ctx.sv, ctx.timer, +1);
        break;
    case CmdLeft:
        next_scenario(ctx.sv, ctx.timer, -1);
        break;
    case CmdRight:
        next_scenario(ctx.sv, ctx.timer, +1);
        break;
    case CmdChooser:
        if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant de changer de scénario"))
            chooser_open(ctx.sv, ctx.timer, ctx.display);
        break;
    case CmdNew:
        // The setting chooses between the two ways to create a scenario; CmdWizard opens the
        // wizard whatever it says.
        if (read_setting(ctx.sv.db, settings::new_expert))
            direct_editor(ctx);
        else
            wizard(ctx);
        break;
    case CmdTools:
        if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'ouvrir les outils"))
            ctx.sv.windows.open_tools(true);
        break;
    case CmdAdmin:
        administration(ctx);
        break;
    case CmdMute:
        toggle_mute(ctx.sv, ctx.timer);
        break;
    case CmdManager:
        manager(ctx);
        break;
    case CmdMemo:
        memo(ctx);
        break;
    case CmdWizard:
        wizard(ctx);
        break;
    case CmdStartPause:
        // A step whose end instant has passed ends first, as the next pass
        // would end it. Space while the end signal sounds only silences it:
        // the hand that reaches for the key is pouring the next bath.
        countdown_pass(ctx.sv, ctx.timer);
        if (ctx.sv.sounds.end_playing()) {
            ctx.sv.sounds.stop_end();
            break;
        }
        start_or_pause(ctx.sv, ctx.timer);
        break;
    case CmdReset:
        reset_selected(ctx);
        break;
    case CmdQuit:
        return quit_decision(ctx);
    // A command without a case here is ignored and does not quit.
    default:
        break;
    }
    return false;
}

// Nothing is returned because no key quits from here: CmdQuit only closes the chooser. Commands
// not listed, such as CmdStartPause, do nothing, so Space cannot start a step through this path.
void chooser_key(AppContext& ctx, Command command) {
    switch (command) {
    case CmdUp:
        chooser_move(ctx.timer, ctx.display, -1);
        break;
    case CmdDown:
        chooser_move(ctx.timer, ctx.display, 1);
        break;
    case CmdChooser: // S
    case CmdReset:   // Return
        chooser_choose(ctx.sv, ctx.timer, ctx.display);
        break;
    case CmdQuit: // Escape
        chooser_close(ctx.display);
        break;
    default:
        break;
    }
}

} // namespace tempiro
