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
    if (!ctx.timer.counting_down()) return false;
    show_status(ctx, message);
    return true;
}

constexpr const char* kStopToCreate = "Arrêtez l'étape en cours avant de créer un scénario";

void direct_editor(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate) || !ctx.windows) return;
    const std::int64_t id = ctx.windows->open_editor(0);
    if (id > 0) select_scenario_by_id(ctx, id);
}

void wizard(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate) || !ctx.windows) return;
    const WizardResult r = ctx.windows->open_wizard();
    if (r.wants_full_editor) {
        direct_editor(ctx);
        return;
    }
    std::int64_t id = r.scenario_id;
    if (id > 0 && r.open_in_editor) {
        // Load what the editor saved last.
        const std::int64_t edited = ctx.windows->open_editor(id);
        if (edited > 0) id = edited;
    }
    if (id > 0) select_scenario_by_id(ctx, id);
}

void administration(AppContext& ctx) {
    if (refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'ouvrir l'administration") ||
        !ctx.windows)
        return;
    // Anything may have changed: reload the timer as at start.
    if (ctx.windows->open_admin() && !select_stored_scenario(ctx)) show_no_active_scenario(ctx);
}

void manager(AppContext& ctx) {
    if (refused_while_counting(
            ctx, "Arrêtez l'étape en cours avant d'ouvrir la gestion des scénarios") ||
        !ctx.windows)
        return;
    const ManagerResult r = ctx.windows->open_manager();
    std::int64_t id = 0;
    if (r.scenario_id >= 1)
        id = r.scenario_id;
    else if (r.changed)
        id = ctx.timer.scenario_id;
    else
        return;
    if (!select_scenario_by_id(ctx, id)) show_no_active_scenario(ctx);
}

void memo(AppContext& ctx) {
    if (ctx.timer.scenario_id == 0) {
        show_status(ctx, "Aucun scénario actif");
        return;
    }
    if (ctx.windows && ctx.windows->open_memo(ctx.timer.scenario_id)) reload_scenario_record(ctx);
}

// The passes go on under a question: the running step it was asked about may
// have ended (recorded, announced) before the answer. Then the answer changes
// nothing and the user is told; true in that case.
bool ended_under_question(AppContext& ctx, int asked, const std::string& label,
                          const char* outcome) {
    finish_running_if_due(ctx);
    if (ctx.timer.running == asked) return false;
    show_status(ctx, "L'étape « " + label + " » s'est terminée entre-temps : " + outcome);
    return true;
}

std::string running_label(const TimerEngine& t) {
    return t.has_step(t.running) ? t.steps[static_cast<size_t>(t.running)].Label : std::string();
}

void reset_selected(AppContext& ctx) {
    TimerEngine& t = ctx.timer;
    // After the end instant the step ends first, as Space would end it.
    finish_running_if_due(ctx);
    if (t.counting_down() && t.running == t.selected) {
        const int asked = t.running;
        const std::string label = running_label(t);
        if (!ask_yes_no(ctx.dialogs, AppContext::kTitle,
                        "Un décompte est en cours sur cette étape, souhaitez-vous vraiment la "
                        "réinitialiser ?",
                        Icon::Warning, Answer::No) ||
            ended_under_question(ctx, asked, label, "elle n'a pas été réinitialisée"))
            return;
    }
    reset_step(ctx, t.selected);
}

} // namespace

bool quit_decision(AppContext& ctx) {
    TimerEngine& t = ctx.timer;
    finish_running_if_due(ctx);
    if (!t.counting_down()) return true;
    const int asked = t.running;
    const std::string label = running_label(t);
    return ask_yes_no(ctx.dialogs, AppContext::kTitle,
                      "Un décompte est en cours. Quitter quand même ?\n\nIl pourra être repris "
                      "au prochain lancement.",
                      Icon::Warning, Answer::No) &&
           !ended_under_question(ctx, asked, label, "Échap pour quitter");
}

bool dispatch_command(AppContext& ctx, Command command) {
    switch (command) {
    case CmdUp:
        move_selection(ctx, -1);
        break;
    case CmdDown:
        move_selection(ctx, +1);
        break;
    case CmdLeft:
        next_scenario(ctx, -1);
        break;
    case CmdRight:
        next_scenario(ctx, +1);
        break;
    case CmdChooser:
        if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant de changer de scénario"))
            chooser_open(ctx);
        break;
    case CmdNew:
        if (read_setting(ctx.db, settings::new_expert))
            direct_editor(ctx);
        else
            wizard(ctx);
        break;
    case CmdTools:
        if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'ouvrir les outils") &&
            ctx.windows)
            ctx.windows->open_tools(true);
        break;
    case CmdAdmin:
        administration(ctx);
        break;
    case CmdMute:
        toggle_mute(ctx);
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
        countdown_pass(ctx);
        if (ctx.sounds.end_playing()) {
            ctx.sounds.stop_end();
            break;
        }
        start_or_pause(ctx);
        break;
    case CmdReset:
        reset_selected(ctx);
        break;
    case CmdQuit:
        return quit_decision(ctx);
    default:
        break;
    }
    return false;
}

void chooser_key(DisplaySession& view, Command command) {
    switch (command) {
    case CmdUp:
        chooser_move(view, -1);
        break;
    case CmdDown:
        chooser_move(view, 1);
        break;
    case CmdChooser: // S
    case CmdReset:   // Return
        chooser_choose(view);
        break;
    case CmdQuit: // Escape
        chooser_close(view);
        break;
    default:
        break;
    }
}

} // namespace tempiro
