#pragma once
// What the scenario windows' behaviour works with when it asks the user or
// opens another window: the database, the dialogs, the other windows, and
// the two services of the run that need more than these (where the
// database file lives, which folder the file chooser opens on), named by
// what they do. The caller builds it; tests pass their doubles.
#include <functional>
#include <string>
#include <string_view>

namespace tempiro {

class Db;
struct Dialogs;
struct Windows;

struct ScenarioDeps {
    Db& db;
    Dialogs& dialogs;
    Windows* windows = nullptr; // none: the buttons that open a window do nothing
    // A silent copy of the database before a change that destroys data: the
    // copy's path, "" when none was made.
    std::function<std::string(std::string_view reason)> backup;
    // "Importer un CSV..." of the dev-time lines: true when a file was imported.
    std::function<bool()> import_times;

    std::string backup_before(std::string_view reason) const {
        return backup ? backup(reason) : std::string();
    }
    bool import_times_file() const { return import_times && import_times(); }
};

} // namespace tempiro
