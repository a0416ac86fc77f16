#pragma once
// What the scenario windows' behaviour works with when it asks the user or
// opens another window: the database, the dialogs, the other windows, the
// clock, and where the database file lives (its automatic copies go beside
// it, the file choosers open in its folder). Built from the program's
// Services and Places; tests build it from their doubles.
#include <filesystem>
#include <string>
#include <string_view>

namespace tempiro {

class Db;
struct Clock;
struct Dialogs;
struct Windows;
struct Services;
struct Places;

struct ScenarioDeps {
    ScenarioDeps(const Services& sv, const Places& places);

    Db& db;
    Dialogs& dialogs;
    Windows& windows; // NoWindows: the buttons that open a window do nothing
    Clock& clock;
    std::filesystem::path database; // the database file
    std::filesystem::path home;     // where the choosers open without one

    // A silent copy of the database before a change that destroys data: the
    // copy's path, "" when none was made.
    std::string backup_before(std::string_view reason) const;
    // "Importer un CSV..." of the dev-time lines: true when a file was imported.
    bool import_times_file() const;
};

} // namespace tempiro
