#pragma once
// The commands of the main window: which key asks for each, what the key
// legend says of it, and what it does to the whole run. One table
// (kCommands, commands.cpp) holds all of it; the key map, the dispatcher
// and the legend are read from it.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/keys.h"
#include "display/display_state.h"

namespace tempiro {

struct AppContext;

enum Command : int {
    CmdNone = -1, // a key that is no command
    CmdUp = 0,
    CmdDown = 1,
    CmdLeft = 2,
    CmdRight = 3,
    CmdChooser = 4,
    CmdNew = 5,
    CmdTools = 6,
    CmdAdmin = 7,
    CmdMute = 8,
    CmdManager = 9,
    CmdMemo = 10,
    CmdWizard = 11,
    CmdStartPause = 12,
    CmdReset = 13,
    CmdQuit = 14,
    CmdNight = 15,      // the window's own: night display
    CmdFullScreen = 16, // the window's own: run by the GTK window
    CmdBottles = 17,
    CmdTimeLeft = 18,    // says the time left
    CmdTimes = 19,       // the table of development times
    CmdImportTimes = 20, // a file of development times
};

// What a command may do to the run of the current scenario, which decides
// what it does while a step counts down or a run is held (a step paused,
// some steps finished, a session correction; timer/run_stage.h). The
// dispatcher applies the rule before the command runs, and the key legend
// tells it, so that every row of the table falls under one.
enum class RunEffect {
    // Leaves the run as it is: acts in every state (Up, Down, Space, M, I, R).
    None,
    // Asks by itself when the run is at stake (Return, Escape).
    OwnQuestion,
    // Opens a window over the countdown that changes nothing of the run:
    // refused while a step counts down.
    Window,
    // Opens a window that may change or reload the scenario, its steps or
    // its correction: refused while a step counts down; while a run is held
    // it asks first, "Non" by default, so that Return or a held key keeps it.
    ChangesRun,
    // Switches the scenario at once: refused while a run is counting down
    // or held, with a word on what to do instead.
    SwitchesScenario,
};

struct CommandInfo {
    Command command;
    // Key symbols (a letter in lower case stands for both cases); 0 ends.
    std::array<std::uint32_t, 2> keys;
    // What the key legend says, "" when the previous entry speaks for it;
    // and on which of its two lines.
    const char* legend;
    int legend_line;
    // Only the arrows repeat: held a little too long, any other key would
    // start and pause a bath, ask and answer its own question, or open and
    // close a window.
    bool repeats;
    RunEffect effect;
    // What it does; true only for a confirmed quit. Null for the commands
    // the GTK window runs itself.
    bool (*run)(AppContext&);
    // What it is for, in the words of its refusal: "Arrêtez l'étape en
    // cours avant de " + what. Needed by Window, ChangesRun and
    // SwitchesScenario.
    const char* what = nullptr;
};

// Every command, in the order of the key legend.
std::span<const CommandInfo> commands();
const CommandInfo* command_info(Command command);

// The command of a key pressed without modifier (Caps Lock and Num Lock do
// not count), CmdNone for any other key and for the auto-repeat of a key
// that does not repeat.
Command command_for_key(std::uint32_t keyval, std::uint32_t state, bool repeated);

// The key legend: the entries of the table, and the rules of their effects.
KeyLegend key_legend();

// Runs one command under the rule of its effect; true only for a confirmed
// quit.
bool dispatch_command(AppContext& ctx, Command command);
// The keys of the scenario chooser while it is open: Up and Down move the
// highlight, S and Return choose, Escape closes; others do nothing.
void chooser_key(AppContext& ctx, Command command);
// Asks first while a step counts down or a run is held; true when the
// program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
