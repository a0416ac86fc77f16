#include "app/commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "app/startup.h"
#include "csv/csv_writer.h"
#include "csv/times_import.h"
#include "display/chooser.h"
#include "display/night_mode.h"
#include "knowledge/bottle_rules.h"
#include "seams/dialogs.h"
#include "seams/sounds.h"
#include "seams/windows.h"
#include "storage/settings.h"
#include "timer/agitation.h"
#include "timer/bottle_wear.h"
#include "timer/cue_schedule.h"
#include "timer/engine.h"
#include "timer/run_stage.h"

namespace tempiro {

namespace {

void direct_editor(AppContext& ctx) {
    const std::int64_t id = ctx.sv.windows.open_editor(0);
    if (id > 0) select_scenario_by_id(ctx.sv, ctx.timer, id);
}

void wizard(AppContext& ctx) {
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
    // Anything may have changed: reload the timer as at start.
    if (ctx.sv.windows.open_admin() && !select_stored_scenario(ctx.sv, ctx.timer))
        show_no_active_scenario(ctx.sv, ctx.timer);
}

void manager(AppContext& ctx) {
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

// A bath spent, past its shelf life or short of stock is asked about before
// the film goes in; pausing, or going on with a paused bath, is not.
bool bath_fit_to_start(AppContext& ctx) {
    const TimerState& t = ctx.timer;
    if (t.running == t.selected || t.state_of(t.selected) == StepState::Paused) return true;
    const std::string question = bath_start_question(t, t.selected);
    return question.empty() ||
           ask_yes_no(ctx.sv.dialogs, kMainTitle, question, Icon::Warning, Answer::No);
}

// The baths' wear changes the times of the steps not yet started; a step
// paused or finished keeps its own.
void bottles(AppContext& ctx) {
    TimerState& t = ctx.timer;
    const std::int64_t bottle =
        t.has_step(t.selected) ? t.steps[static_cast<size_t>(t.selected)].Bath.bottle_id : 0;
    if (!ctx.sv.windows.open_bottles(bottle)) return;
    // The times the baths now ask for, the finished steps left as they are.
    ctx.stock_notice.clear();
    reload_scenario_record(ctx.sv, t);
    apply_bath_times(ctx.sv, t);
}

void memo(AppContext& ctx) {
    if (ctx.timer.scenario_id == 0) {
        show_status(ctx.sv, ctx.timer, "Aucun scénario actif");
        return;
    }
    const bool changed = ctx.sv.windows.open_memo(ctx.timer.scenario_id);
    // The window that placed it took room from the display; give it back.
    ctx.display.memo = {};
    if (changed) reload_scenario_record(ctx.sv, ctx.timer);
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
    const std::string question = quit_question(ctx);
    if (question.empty()) return true;
    const int asked = t.running;
    const std::string label = running_label(t);
    return ask_yes_no(ctx.sv.dialogs, kMainTitle, question, Icon::Warning, Answer::No) &&
           (asked < 0 || !ended_under_question(ctx, asked, label, "Échap pour quitter"));
}

namespace {

// Up and Down move the selection by a step, Left and Right to the scenario
// before or after.
template <int By> bool move_step(AppContext& ctx) {
    move_selection(ctx.sv, ctx.timer, By);
    return false;
}
template <int By> bool move_scenario(AppContext& ctx) {
    next_scenario(ctx.sv, ctx.timer, By);
    return false;
}
bool chooser(AppContext& ctx) {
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
    // The calculators always; the session correction only on a run not
    // yet started, since it gives the step its full (new) time back.
    ctx.sv.windows.open_tools(run_stage(ctx.timer) == RunStage::Idle);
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
    if (!bath_fit_to_start(ctx)) return false;
    start_or_pause(ctx.sv, ctx.timer);
    return false;
}
bool time_left(AppContext& ctx) {
    speak_time_left(ctx.sv, ctx.timer);
    return false;
}
bool times(AppContext& ctx) {
    ctx.sv.windows.open_time_manager();
    return false;
}
bool import_times(AppContext& ctx) {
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

constexpr const char* kToChangeScenario = "changer de scénario";
constexpr const char* kToCreate = "créer un scénario";

using E = RunEffect;
constexpr CommandInfo kCommands[] = {
    {CmdUp, {keysym::Up, kNoKey}, "Haut/Bas : étape", 1, true, E::None, move_step<-1>},
    {CmdDown, {keysym::Down, kNoKey}, "", 1, true, E::None, move_step<+1>},
    {CmdLeft,
     {keysym::Left, kNoKey},
     "Gauche/Droite : scénario",
     1,
     true,
     E::SwitchesScenario,
     move_scenario<-1>,
     kToChangeScenario},
    {CmdRight,
     {keysym::Right, kNoKey},
     "",
     1,
     true,
     E::SwitchesScenario,
     move_scenario<+1>,
     kToChangeScenario},
    {CmdStartPause,
     {keysym::Space, kNoKey},
     "Espace : démarrer/pause",
     1,
     false,
     E::None,
     start_pause},
    {CmdReset,
     {keysym::Return, keysym::KeypadEnter},
     "Entrée : réinit.",
     1,
     false,
     E::OwnQuestion,
     just<reset_selected>},
    {CmdMute, {'m', kNoKey}, "M : muet", 1, false, E::None, mute},
    {CmdQuit, {keysym::Escape, kNoKey}, "Échap : quitter", 1, false, E::OwnQuestion, quit_decision},
    {CmdChooser, {'s', kNoKey}, "S : choisir", 2, false, E::ChangesRun, chooser, kToChangeScenario},
    {CmdManager,
     {'g', kNoKey},
     "G : gérer",
     2,
     false,
     E::ChangesRun,
     just<manager>,
     "ouvrir la gestion des scénarios"},
    {CmdNew, {'n', kNoKey}, "N : nouveau", 2, false, E::ChangesRun, new_scenario, kToCreate},
    {CmdWizard, {'w', kNoKey}, "W : assistant", 2, false, E::ChangesRun, just<wizard>, kToCreate},
    {CmdMemo, {'i', kNoKey}, "I : mémo", 2, false, E::None, just<memo>},
    {CmdTools, {'t', kNoKey}, "T : outils", 2, false, E::Window, tools, "ouvrir les outils"},
    {CmdAdmin,
     {'a', kNoKey},
     "A : admin",
     2,
     false,
     E::ChangesRun,
     just<administration>,
     "ouvrir l'administration"},
    // The lines of the times, and a chart of one's own: no run of the
    // scenario changes with them.
    {CmdTimes,
     {'d', kNoKey},
     "D : temps",
     2,
     false,
     E::Window,
     times,
     "ouvrir les temps de développement"},
    {CmdImportTimes,
     {'c', kNoKey},
     "C : import CSV",
     2,
     false,
     E::Window,
     import_times,
     "importer des temps"},
    {CmdBottles,
     {'b', kNoKey},
     "B : bains",
     2,
     false,
     E::Window,
     just<bottles>,
     "ouvrir les bouteilles"},
    {CmdNight, {'r', kNoKey}, "R : nuit", 2, false, E::None, night},
    // By the space bar, to be found by touch in the dark.
    {CmdTimeLeft, {'v', kNoKey}, "V : temps restant", 2, false, E::None, time_left},
    {CmdFullScreen, {keysym::F11, kNoKey}, "F11 : plein écran", 2, false, E::None, nullptr},
};

bool key_matches(std::uint32_t binding, std::uint32_t keyval) {
    if (binding == kNoKey) return false;
    if (binding >= 'a' && binding <= 'z') return keyval == binding || keyval == binding - 'a' + 'A';
    return keyval == binding;
}

// "S" of "S : choisir": how the legend names the key.
std::string key_name(const CommandInfo& c) {
    const std::string legend = c.legend;
    const auto colon = legend.find(" : ");
    return colon == std::string::npos ? legend : legend.substr(0, colon);
}

// The keys whose commands have one of these effects, as the legend names them.
std::vector<std::string> keys_of(std::initializer_list<RunEffect> effects) {
    std::vector<std::string> keys;
    for (const CommandInfo& c : kCommands)
        if (*c.legend && std::find(effects.begin(), effects.end(), c.effect) != effects.end())
            keys.push_back(key_name(c));
    return keys;
}

// "a, b et c".
std::string french_list(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " et " : ", ";
        text += items[i];
    }
    return text;
}

// "de changer", "d'ouvrir".
std::string de(const std::string& infinitive) {
    const bool elided = infinitive.find_first_of("aeiou") == 0 || infinitive.rfind("é", 0) == 0;
    return (elided ? "d'" : "de ") + infinitive;
}

// The state of the run in a few words, for the information line.
std::string held_reason(const TimerState& t) {
    int finished = 0;
    bool paused = false;
    for (const RunStep& s : t.steps) {
        if (s.State == StepState::Paused) paused = true;
        if (s.finished()) ++finished;
    }
    if (paused) return "étape en pause";
    if (finished > 1) return "étapes terminées";
    if (finished == 1) return "étape terminée";
    return "correction de séance";
}

// The rule of the command's effect in the run's present stage: false when it
// is not to run (the user was told why, or chose to keep the run).
bool effect_allows(AppContext& ctx, const CommandInfo& c) {
    if (c.effect == RunEffect::None || c.effect == RunEffect::OwnQuestion) return true;
    // A step whose end instant has passed ends first, as the next pass
    // would end it: what the user sees decides.
    finish_running_if_due(ctx.sv, ctx.timer);
    const RunStage stage = run_stage(ctx.timer);
    if (stage == RunStage::Idle) return true;
    const std::string what = c.what ? c.what : "continuer";
    if (stage == RunStage::CountingDown) {
        // Windows other than the memo would leave a countdown without its
        // display, and a switch would drop the bath's timing.
        show_status(ctx.sv, ctx.timer, "Arrêtez l'étape en cours avant " + de(what));
        return false;
    }
    switch (c.effect) {
    case RunEffect::Window:
        return true;
    case RunEffect::SwitchesScenario: {
        const CommandInfo* asks = command_info(CmdChooser);
        show_status(ctx.sv, ctx.timer,
                    "Séance en cours (" + held_reason(ctx.timer) +
                        ") : " + (asks ? key_name(*asks) : std::string("S")) + " pour " + what +
                        " quand même");
        return false;
    }
    default:
        break;
    }
    std::string action = what;
    action[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(action[0])));
    return ask_yes_no(ctx.sv.dialogs, kMainTitle,
                      "Une séance est en cours : " + held_run_text(ctx.timer) + ".\n\n" + action +
                          " l'abandonnerait dès qu'un scénario est chargé : temps en pause, "
                          "étapes terminées et correction de séance seraient perdus.\n\n"
                          "Continuer quand même ?",
                      Icon::Warning, Answer::No);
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

KeyLegend key_legend() {
    KeyLegend legend;
    for (const CommandInfo& c : kCommands) {
        if (!*c.legend) continue;
        const auto group = static_cast<std::size_t>(std::max(1, c.legend_line) - 1);
        if (legend.groups.size() <= group) legend.groups.resize(group + 1);
        legend.groups[group].emplace_back(c.legend);
    }
    const std::string refused = french_list(
        keys_of({RunEffect::SwitchesScenario, RunEffect::ChangesRun, RunEffect::Window}));
    if (!refused.empty()) legend.counting_rule = "Décompte en cours : " + refused + " refusés";
    const std::string blocked = french_list(keys_of({RunEffect::SwitchesScenario}));
    const std::string asking = french_list(keys_of({RunEffect::ChangesRun}));
    if (!blocked.empty()) legend.held_rule = blocked + " refusés";
    if (!asking.empty())
        legend.held_rule += (legend.held_rule.empty() ? "" : ", ") + asking + " demandent d'abord";
    if (!legend.held_rule.empty()) legend.held_rule = "Séance en cours : " + legend.held_rule;
    return legend;
}

bool dispatch_command(AppContext& ctx, Command command) {
    const CommandInfo* c = command_info(command);
    return c && c->run && effect_allows(ctx, *c) && c->run(ctx);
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
