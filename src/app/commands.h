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
    CmdNight = 15,       // the window's own: night display
    CmdFullScreen = 16,  // the window's own: run by the GTK window
    CmdTimes = 17,       // the table of development times
    CmdImportTimes = 18, // a file of development times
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
    // What it does; true only for a confirmed quit. Null for the commands
    // the GTK window runs itself.
    bool (*run)(AppContext&);
};

// Every command, in the order of the key legend.
std::span<const CommandInfo> commands();
const CommandInfo* command_info(Command command);

// The command of a key pressed without modifier (Caps Lock and Num Lock do
// not count), CmdNone for any other key and for the auto-repeat of a key
// that does not repeat.
Command command_for_key(std::uint32_t keyval, std::uint32_t state, bool repeated);

// The two lines of the key legend.
std::array<std::string, 2> key_legend();

// Runs one command; true only for a confirmed quit.
bool dispatch_command(AppContext& ctx, Command command);
// The keys of the scenario chooser while it is open: Up and Down move the
// highlight, S and Return choose, Escape closes; others do nothing.
void chooser_key(AppContext& ctx, Command command);
// Asks first while a step counts down; true when the program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
