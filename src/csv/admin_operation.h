#pragma once
// What an operation of the administration window works with: the database,
// the dialogs it asks and reports through, the clock of dated names, the
// folder its file choosers open in, the copy it takes before it changes the
// database and the window's status line. The administration builds it; the
// CSV operations of the window take it as it is.
#include <functional>
#include <string>
#include <string_view>

namespace tempiro {

class Db;
struct Clock;
struct Dialogs;

// The administration window's status line. Empty when the caller has none.
using StatusLine = std::function<void(const std::string&)>;

// The copy taken before an operation that changes the database. The label
// completes "Sauvegarde créée avant …" ("le nettoyage", "l'import" …). True
// when the operation may go on.
using BackupFirst = std::function<bool(std::string_view label)>;

struct AdminOperation {
    Db& db;
    Dialogs& dialogs;
    Clock& clock;
    std::string start_folder; // ends with "/"
    BackupFirst backup_first;
    StatusLine status;
};

} // namespace tempiro
