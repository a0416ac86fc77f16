#pragma once
// The keyboard commands of the main window.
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
    CmdQuit = 14
};

// Runs one command; true only for a confirmed quit.
bool dispatch_command(AppContext& ctx, Command command);
// Asks first while a step counts down; true when the program should quit.
bool quit_decision(AppContext& ctx);

} // namespace tempiro
