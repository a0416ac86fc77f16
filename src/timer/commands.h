#pragma once
// The keyboard commands of the main window, as the key rules and the
// chooser name them; app/command_dispatch.h runs them.
namespace tempiro {

enum Command : int {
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

} // namespace tempiro
