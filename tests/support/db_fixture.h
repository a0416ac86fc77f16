#pragma once
// A fresh database file in a temporary folder, without a run's context: for
// the tests of what works on a Db alone.
#include <gtest/gtest.h>

#include "storage/db.h"
#include "storage/schema.h"
#include "support/temp_dir.h"

namespace tempiro::test {

struct DbFixture : ::testing::Test {
    TempDir dir;
    Db db;
    void SetUp() override { ASSERT_TRUE(open_database(db, dir.file("Tempiro.db")).ok); }
};

} // namespace tempiro::test
