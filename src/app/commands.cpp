#include "app/commands.h"

#include <string>

#include "app/context.h"
#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "display/chooser.h"
#include "display/night_mode.h"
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
    show_status(ctx.sv, ctx.timer, message);
    return true;
}

constexpr const char* kStopToCreate = "Arrêtez l'étape en cours avant de créer un scénario";

void direct_editor(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate)) return;
    const std::int64_t id = ctx.sv.windows.open_editor(0);
    if (id > 0) select_scenario_by_id(ctx.sv, ctx.timer, id);
}

void wizard(AppContext& ctx) {
    if (refused_while_counting(ctx, kStopToCreate)) return;
    const WizardResult r = ctx.sv.windows.open_wizard();
    if (r.wants_full_editor) {
        direct_editor(ctx);
        return;
    }
    std::int64_t id = r.scenario_id;
    if (id > 0 && r.open_in_editor) {
        // Load what the editor saved last.
        const std::int64_t edited = ctx.sv.windows.open_editor(id);
        if (edited > 0) id = edited;
    }
    if (id > 0) select_scenario_by_id(ctx.sv, ctx.timer, id);
}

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
    finish_running_if_due(ctx.sv, ctx.timer);
    if (ctx.timer.running == asked) return false;
    show_status(ctx.sv, ctx.timer,
                "L'étape « " + label + " » s'est terminée entre-temps : " + outcome);
    return true;
}

std::string running_label(const TimerState& t) {
    return t.has_step(t.running) ? t.steps[static_cast<size_t>(t.running)].Label : std::string();
}

void reset_selected(AppContext& ctx) {
    TimerState& t = ctx.timer;
    // After the end instant the step ends first, as Space would end it.
    finish_running_if_due(ctx.sv, ctx.timer);
    if (t.counting_down() && t.running == t.selected) {
        const int asked = t.running;
        const std::string label = running_label(t);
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

bool quit_decision(AppContext& ctx) {
    TimerState& t = ctx.timer;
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

namespace {

bool up(AppContext& ctx) {
    move_selection(ctx.sv, ctx.timer, -1);
    return false;
}
bool down(AppContext& ctx) {
    move_selection(ctx.sv, ctx.timer, +1);
    return false;
}
bool left(AppContext& ctx) {
    next_scenario(ctx.sv, ctx.timer, -1);
    return false;
}
bool right(AppContext& ctx) {
    next_scenario(ctx.sv, ctx.timer, +1);
    return false;
}
bool chooser(AppContext& ctx) {
    if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant de changer de scénario"))
        chooser_open(ctx.sv, ctx.timer, ctx.display);
    return false;
}
bool new_scenario(AppContext& ctx) {
    if (read_setting(ctx.sv.db, settings::new_expert))
        direct_editor(ctx);
    else
        wizard(ctx);
    return false;
}
bool tools(AppContext& ctx) {
    if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'ouvrir les outils"))
        ctx.sv.windows.open_tools(true);
    return false;
}
bool mute(AppContext& ctx) {
    toggle_mute(ctx.sv, ctx.timer);
    return false;
}
bool start_pause(AppContext& ctx) {
    // A step whose end instant has passed ends first, as the next pass
    // would end it. Space while the end signal sounds only silences it:
    // the hand that reaches for the key is pouring the next bath.
    countdown_pass(ctx.sv, ctx.timer);
    if (ctx.sv.sounds.end_playing()) {
        ctx.sv.sounds.stop_end();
        return false;
    }
    start_or_pause(ctx.sv, ctx.timer);
    return false;
}
bool times(AppContext& ctx) {
    if (!refused_while_counting(
            ctx, "Arrêtez l'étape en cours avant d'ouvrir les temps de développement"))
        ctx.sv.windows.open_time_manager();
    return false;
}
bool import_times(AppContext& ctx) {
    if (!refused_while_counting(ctx, "Arrêtez l'étape en cours avant d'importer des temps"))
        import_times_csv_dialog(
            ctx.sv.db, ctx.sv.dialogs,
            dialog_start_folder(ctx.places.database.string(), ctx.places.home.string()));
    return false;
}
bool night(AppContext& ctx) {
    toggle_night_mode(ctx.sv, ctx.timer, ctx.display);
    return false;
}
template <void (*F)(AppContext&)> bool just(AppContext& ctx) {
    F(ctx);
    return false;
}

constexpr std::uint32_t kNoKey = 0;

constexpr CommandInfo kCommands[] = {
    {CmdUp, {keysym::Up, kNoKey}, "Haut/Bas : étape", 1, true, up},
    {CmdDown, {keysym::Down, kNoKey}, "", 1, true, down},
    {CmdLeft, {keysym::Left, kNoKey}, "Gauche/Droite : scénario", 1, true, left},
    {CmdRight, {keysym::Right, kNoKey}, "", 1, true, right},
    {CmdStartPause, {keysym::Space, kNoKey}, "Espace : démarrer/pause", 1, false, start_pause},
    {CmdReset,
     {keysym::Return, keysym::KeypadEnter},
     "Entrée : réinit.",
     1,
     false,
     just<reset_selected>},
    {CmdMute, {'m', kNoKey}, "M : muet", 1, false, mute},
    {CmdQuit, {keysym::Escape, kNoKey}, "Échap : quitter", 1, false, quit_decision},
    {CmdChooser, {'s', kNoKey}, "S : choisir", 2, false, chooser},
    {CmdManager, {'g', kNoKey}, "G : gérer", 2, false, just<manager>},
    {CmdNew, {'n', kNoKey}, "N : nouveau", 2, false, new_scenario},
    {CmdWizard, {'w', kNoKey}, "W : assistant", 2, false, just<wizard>},
    {CmdMemo, {'i', kNoKey}, "I : mémo", 2, false, just<memo>},
    {CmdTools, {'t', kNoKey}, "T : outils", 2, false, tools},
    {CmdAdmin, {'a', kNoKey}, "A : admin", 2, false, just<administration>},
    {CmdTimes, {'d', kNoKey}, "D : temps", 2, false, times},
    {CmdImportTimes, {'c', kNoKey}, "C : import CSV", 2, false, import_times},
    {CmdNight, {'r', kNoKey}, "R : nuit", 2, false, night},
    {CmdFullScreen, {keysym::F11, kNoKey}, "F11 : plein écran", 2, false, nullptr},
};

bool key_matches(std::uint32_t binding, std::uint32_t keyval) {
    if (binding == kNoKey) return false;
    if (binding >= 'a' && binding <= 'z') return keyval == binding || keyval == binding - 'a' + 'A';
    return keyval == binding;
}

} // namespace

std::span<const CommandInfo> commands() {
    return kCommands;
}

const CommandInfo* command_info(Command command) {
    for (const CommandInfo& c : kCommands)
        if (c.command == command) return &c;
    return nullptr;
}

Command command_for_key(std::uint32_t keyval, std::uint32_t state, bool repeated) {
    constexpr std::uint32_t kModifiers = keymod::Shift | keymod::Control | keymod::Alt |
                                         keymod::Mod4 | keymod::Mod5 | keymod::Super |
                                         keymod::Hyper | keymod::Meta;
    if (state & kModifiers) return CmdNone;
    for (const CommandInfo& c : kCommands)
        for (std::uint32_t k : c.keys)
            if (key_matches(k, keyval)) return repeated && !c.repeats ? CmdNone : c.command;
    return CmdNone;
}

std::array<std::string, 2> key_legend() {
    std::array<std::string, 2> lines;
    for (const CommandInfo& c : kCommands) {
        if (!*c.legend) continue;
        std::string& line = lines[static_cast<std::size_t>(c.legend_line - 1)];
        line += (line.empty() ? "" : "   ") + std::string(c.legend);
    }
    return lines;
}

bool dispatch_command(AppContext& ctx, Command command) {
    const CommandInfo* c = command_info(command);
    return c && c->run && c->run(ctx);
}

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
