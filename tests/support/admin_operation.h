#pragma once
// The administration's operations on a test's database, built as the window
// builds them, for a host that takes the copy as the window does and keeps
// what the status line said.
#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_actions.h"
#include "csv/resources_import.h"
#include "fixtures.h"

namespace tempiro::test {

struct RecordingHost final : OperationHost {
    explicit RecordingHost(ServicesFixture& f) : fixture(f) {}
    ServicesFixture& fixture;
    std::vector<std::string> statuses;

    bool backup_first(std::string_view label) override {
        return backup_before_operation(fixture.db, fixture.dialogs, fixture.places.database,
                                       fixture.clock.wall(), label, *this);
    }
    void status(const std::string& text) override { statuses.push_back(text); }
    // The status line as it reads now.
    std::string last() const { return statuses.empty() ? std::string() : statuses.back(); }
};

inline AdminOperation admin_operation_of(ServicesFixture& f, RecordingHost& host) {
    return admin_operation(f.db, f.dialogs, f.clock, f.places.database, f.places.home, host);
}

inline CsvLocation csv_location_of(const std::string& csv_arg, const Places& places) {
    return {csv_arg, places.resources};
}

} // namespace tempiro::test
