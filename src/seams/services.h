#pragma once
// What the program's behaviour talks through, passed by reference to what
// needs it: the one database connection and the seams to the outside world
// (Services), and where the run's files are (Places). The program builds
// them once (ui/program.cpp); a test builds them from its doubles. There are
// no globals, and no function reaches a service through the run's state.
#include <filesystem>

namespace tempiro {

class Db;
struct Clock;
struct Sounds;
struct Dialogs;
struct Windows;
struct KeepAwake;

struct Services {
    Db& db;
    Clock& clock;
    Sounds& sounds;
    Dialogs& dialogs;
    Windows& windows; // NoWindows where there is no GUI: its windows open nothing
    KeepAwake& awake; // told whether a step counts down
};

struct Places {
    std::filesystem::path home;           // the user's home folder
    std::filesystem::path data_folder;    // home/.local/share/Tempiro
    std::filesystem::path database;       // the database of the run
    std::filesystem::path program_folder; // folder of the real executable
    std::filesystem::path resources;      // program folder/resources
};

} // namespace tempiro
