#include "base/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/glib_handles.h"
#include "support/temp_dir.h"

namespace tempiro {
namespace {

bool is_open(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(FdOwned, ClosesOnceWhateverThePathOut) {
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        FdOwned a(raw);
        FdOwned b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        FdOwned c;
        c = std::move(b);
        EXPECT_TRUE(is_open(raw));
    }
    EXPECT_FALSE(is_open(raw));

    FdOwned d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int held = d.get();
    EXPECT_TRUE(d.close());
    EXPECT_FALSE(is_open(held));
    EXPECT_FALSE(d.close()); // nothing left to close
}

// Only a regular file is opened: a folder, a missing file, or a pipe named
// like a CSV file never hold the caller (a pipe without a writer would
// block a plain open for ever).
TEST(FdOwned, OpensRegularFilesOnly) {
    test::TempDir dir;
    test::write_file(dir.file("a.csv"), "Film;Temps\n");
    ASSERT_EQ(mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
    const FdOwned file = open_regular_file(dir.file("a.csv"));
    ASSERT_TRUE(file);
    char buffer[64];
    EXPECT_EQ(read_some(file.get(), buffer, sizeof buffer), 11);
    EXPECT_EQ(read_some(file.get(), buffer, sizeof buffer), 0);
    EXPECT_FALSE(open_regular_file(dir.path));
    EXPECT_FALSE(open_regular_file(dir.file("missing.csv")));
    EXPECT_FALSE(open_regular_file(dir.file("pipe.csv")));
}

TEST(GLibHandles, OwnersTakeWhatTheCallWrote) {
    EXPECT_EQ(take_gstr(g_strdup("Révélateur")), "Révélateur");
    EXPECT_EQ(take_gstr(nullptr), "");

    GErrorPtr error;
    GStrOwned contents;
    EXPECT_FALSE(
        g_file_get_contents("/nonexistent/x.csv", out_ptr(contents), nullptr, out_ptr(error)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, G_FILE_ERROR_NOENT);
    EXPECT_FALSE(contents);

    test::TempDir dir;
    test::write_file(dir.file("b.csv"), "x");
    ASSERT_TRUE(
        g_file_get_contents(dir.file("b.csv").c_str(), out_ptr(contents), nullptr, nullptr));
    EXPECT_STREQ(contents.get(), "x");
}

} // namespace
} // namespace tempiro
