#include <glib.h>
#include <gtest/gtest.h>

#include "admin/admin_actions.h"
#include "support/admin_operation.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

struct AdminActions : ServicesFixture {
    RecordingHost status{*this};
    std::vector<std::string>& statuses = status.statuses;
};

// The operation is built when a button is pressed; its copy is taken later,
// after the questions, and is named from the clock at that moment.
TEST_F(AdminActions, TheBackupIsNamedWhenItIsTaken) {
    const AdminOperation op = admin_operation_of(*this, status);
    EXPECT_EQ(op.start_folder, dir.path);
    clock.sleep_s(65); // the user reads the question
    ASSERT_TRUE(op.backup_first("le nettoyage"));
    const std::string path = dir.file("Tempiro_backup_20240315_142635.db");
    EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR));
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Sauvegarde créée avant le nettoyage : " + path}));
}

// Without a database file the choosers open in the home folder and the
// copy cannot be made: the user is asked whether to go on without it.
TEST_F(AdminActions, WithoutADatabaseFile) {
    places.database.clear(); // the window's, and so its copies'
    for (bool proceed : {false, true}) {
        SCOPED_TRACE(proceed);
        const AdminOperation op =
            admin_operation(db, dialogs, clock, places.database, "/home/ann", status);
        EXPECT_EQ(op.start_folder, "/home/ann/");
        dialogs.expect("Sauvegarde impossible",
                       "La sauvegarde automatique a échoué.\nContinuer l'import SANS sauvegarde ?",
                       proceed ? Answer::Yes : Answer::No, Buttons::YesNo, Icon::Warning);
        EXPECT_EQ(op.backup_first("l'import"), proceed);
        dialogs.verify_all_answered();
    }
    EXPECT_TRUE(statuses.empty());
}

} // namespace
} // namespace tempiro::test
