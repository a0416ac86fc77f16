/*
 * Checks file_fingerprint against MD5 digests in lower-case hex, for files written to a temporary
 * folder, and checks that a missing file or a folder gives an empty string.
 */
#include "csv/file_fingerprint.h"

#include <gtest/gtest.h>

#include "base/glib_handles.h"
#include "support/temp_dir.h"

namespace tempiro::test {
namespace {

TEST(FileFingerprint, IsTheMd5OfTheBytes) {
    TempDir dir;
    auto put = [&](const std::string& name, const std::string& content) {
        write_file(dir.file(name), content);
        return dir.file(name);
    };
    EXPECT_EQ(file_fingerprint(put("empty.csv", "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(file_fingerprint(put("abc.csv", "abc")), "900150983cd24fb0d6963f7d28e17f72");
    // Bigger than one read.
    std::string big(1 << 20, 'a');
    // GLib hashes the same megabyte in one call, so a read in pieces that lost or repeated bytes
    // would show.
    const std::string want = take_gstr(
        g_compute_checksum_for_string(G_CHECKSUM_MD5, big.data(), static_cast<gssize>(big.size())));
    EXPECT_EQ(file_fingerprint(put("big.csv", big)), want);
    EXPECT_EQ(want.size(), 32u);
    EXPECT_EQ(file_fingerprint(dir.file("missing.csv")), "");
    EXPECT_EQ(file_fingerprint(dir.path), "");
}

} // namespace
} // namespace tempiro::test
