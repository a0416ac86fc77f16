#pragma once
// Failure injection: the n-th statement that writes (an INSERT, UPDATE,
// DELETE, a CREATE or ALTER, a BEGIN, SAVEPOINT, RELEASE or COMMIT, the
// PRAGMAs foreign_keys, busy_timeout and user_version set to a value) prepared from now on fails as
// SQLite fails a statement it may not run: with an error, at prepare time. ROLLBACK is never
// refused, so that the code under test can always undo. Reads are left alone.
//
// It works through an SQLite authorizer on the given connection, and on
// every connection opened while it is armed (sqlite3_auto_extension), so
// that open_database can be failed too. One instance at a time.
#include <string>

namespace tempiro {
class Db;
}

namespace tempiro::test {

class FailingStatements {
  public:
    FailingStatements();
    ~FailingStatements();
    FailingStatements(const FailingStatements&) = delete;
    FailingStatements& operator=(const FailingStatements&) = delete;

    // Fails the n-th writing statement from now (1-based); 0 fails none but
    // still counts them.
    void arm(int n);
    void attach(Db& db); // a connection already open
    void disarm();
    bool fired() const;
    int counted() const;      // writing statements seen since arm()
    std::string what() const; // the action refused, for failure messages
};

} // namespace tempiro::test
