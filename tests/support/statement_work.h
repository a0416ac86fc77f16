#pragma once
// How much work SQLite does for the statements of a piece of code: the
// virtual machine steps of every statement run on the connections opened
// while it lives (sqlite3_auto_extension) or attached to it. A count, not
// a time, so that a test can hold how the work grows with the data on a
// busy machine. One instance at a time.
#include <cstdint>

namespace tempiro {
class Db;
}

namespace tempiro::test {

class StatementWork {
  public:
    StatementWork();
    ~StatementWork();
    StatementWork(const StatementWork&) = delete;
    StatementWork& operator=(const StatementWork&) = delete;

    void attach(Db& db); // a connection already open
    void start();        // counts from 0
    std::int64_t steps() const;
};

} // namespace tempiro::test
