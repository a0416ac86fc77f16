#pragma once
// The administration window's state on a fresh database, with a scripted
// edit dialog and a log of the status line.
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "admin/admin_state.h"
#include "admin/row_editing.h"
#include "storage/db.h"
#include "support/fixtures.h"

namespace tempiro::test {

// The reference-data operations, as the test sets them; none does anything
// by default.
struct FakeReferenceData final : ReferenceData {
    std::function<bool(const AdminOperation&)> reimport_resources_call;
    std::function<void(const AdminOperation&)> export_times_call;
    std::function<void(const AdminOperation&)> export_dev_and_sequences_call;
    std::function<bool(const AdminOperation&)> import_dev_and_sequences_call;
    bool reimport_resources(const AdminOperation& op) override {
        return reimport_resources_call && reimport_resources_call(op);
    }
    void export_times(const AdminOperation& op) override {
        if (export_times_call) export_times_call(op);
    }
    void export_dev_and_sequences(const AdminOperation& op) override {
        if (export_dev_and_sequences_call) export_dev_and_sequences_call(op);
    }
    bool import_dev_and_sequences(const AdminOperation& op) override {
        return import_dev_and_sequences_call && import_dev_and_sequences_call(op);
    }
};

struct AdminFixture : ServicesFixture, AdminView {
    FakeReferenceData reference;
    AdminState w{db, dialogs, clock, "", "", *this, reference}; // the paths once SetUp has them
    std::vector<std::string> statuses;

    // What the edit dialog was opened with, and what the "user" does in it.
    struct EditCall {
        std::string title;
        std::vector<AdminColumn> columns; // as the dialog received them
        bool add = false;
    };
    std::vector<EditCall> edits;
    // Each scripted answer edits the entries and says OK (true) or Annuler.
    std::deque<std::function<bool(std::vector<AdminColumn>&)>> edit_answers;

    void SetUp() override {
        ServicesFixture::SetUp();
        w.database = places.database;
        w.home = places.home;
    }
    void status_changed() override { statuses.push_back(w.status_text); }
    bool edit_row(const std::string& title, std::vector<AdminColumn>& cols, bool add) override {
        edits.push_back({title, cols, add});
        if (edit_answers.empty()) {
            ADD_FAILURE() << "unexpected edit dialog: " << title;
            return false;
        }
        auto answer = std::move(edit_answers.front());
        edit_answers.pop_front();
        return answer(cols);
    }
    void TearDown() override { EXPECT_TRUE(edit_answers.empty()) << "edit dialog never shown"; }

    // OK after setting the named entries.
    void answer_edit(std::vector<std::pair<std::string, std::string>> entries) {
        edit_answers.push_back([entries](std::vector<AdminColumn>& cols) {
            for (const auto& [name, value] : entries) {
                bool found = false;
                for (auto& c : cols)
                    if (c.Name == name) {
                        c.Value = value;
                        found = true;
                    }
                EXPECT_TRUE(found) << name;
            }
            return true;
        });
    }
    void cancel_edit() {
        edit_answers.push_back([](std::vector<AdminColumn>& cols) {
            for (auto& c : cols)
                c.Value = "changé puis annulé";
            return false;
        });
    }

    void show(const std::string& table) {
        open_admin_window(w);
        choose_table(w, table);
    }
    // Selects the grid rows whose first cell is one of the texts.
    void select_where_first_cell(std::initializer_list<std::string> texts) {
        w.selection.clear();
        for (std::size_t i = 0; i < w.browser.rows.size(); ++i)
            for (const auto& t : texts)
                if (w.browser.rows[i].Text.at(0) == t) w.selection.push_back(static_cast<int>(i));
    }
    std::int64_t count(const std::string& table) {
        return db.query_int("SELECT COUNT(*) FROM " + quote_identifier(table));
    }
    std::string text(const std::string& sql, const Params& params = {}) {
        return db.query_text(sql, params);
    }
};

// A table and a column whose names hold a double quote and a space.
inline const std::string kOddTable = "tab \"le\" bizarre";
inline const std::string kOddColumn = "col \"x\" y";
inline void create_odd_table(Db& db) {
    db.execute("CREATE TABLE " + quote_identifier(kOddTable) + " (id INTEGER PRIMARY KEY, " +
               quote_identifier(kOddColumn) + " TEXT, amount REAL)");
}

} // namespace tempiro::test
