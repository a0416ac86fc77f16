#pragma once
// What an operation of the administration window works with: the database,
// the dialogs it asks and reports through, the clock of dated names, the
// folder its file choosers open in, and the window it runs for, which takes
// the copy before the operation changes the database and shows its status
// line. The administration builds it; the CSV operations of the window take
// it as it is.
#include <string>
#include <string_view>

namespace tempiro {

class Db;
struct Clock;
struct Dialogs;

// A status line: the administration window's, or a test's record of it.
struct StatusSink {
    virtual ~StatusSink() = default;
    virtual void status(const std::string& text) = 0;
};

// The window an operation runs for (admin/'s AdminState; tests record).
struct OperationHost : StatusSink {
    // The copy taken before an operation that changes the database. The label
    // completes "Sauvegarde créée avant …" ("le nettoyage", "l'import" …).
    // True when the operation may go on.
    virtual bool backup_first(std::string_view label) = 0;
};

struct AdminOperation {
    Db& db;
    Dialogs& dialogs;
    Clock& clock;
    std::string start_folder; // ends with "/"
    OperationHost& host;

    bool backup_first(std::string_view label) const { return host.backup_first(label); }
    void status(const std::string& text) const { host.status(text); }
};

} // namespace tempiro
