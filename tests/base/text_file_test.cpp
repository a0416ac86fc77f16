/*
 * Checks how raw file bytes become UTF-8 text. decode_text gets byte strings straight from tables,
 * passes_utf8_check is tried alone as the test that tells UTF-8 from Latin-1, and read_text_file
 * works on real paths in a temporary folder. Damaged input must still give valid UTF-8, and a path
 * with no regular file behind it gives an empty string.
 */
#include "base/text_file.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace tempiro {
namespace {

using namespace std::string_literals; // the UTF-16 samples hold NUL bytes

// "Révélateur;Température" as UTF-16LE code units.
std::string utf16le(const std::u16string& s) {
    std::string out;
    // Low byte first, and no byte order mark: the samples put FF FE in front themselves. A
    // character beyond U+FFFF is already two units in the u16string, so U+1F600 (D83D DE00) comes
    // out as 3D D8 00 DE without a special case.
    for (char16_t u : s) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

TEST(TextFile, Encodings) {
    const std::string accented = "Révélateur;Température";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Some literals are split after an escape because a hex escape takes every hex digit that
    // follows: "\x80b" would be one escape, not a byte and a letter.
    const Case cases[] = {
        {"utf-8", accented, accented},
        {"utf-8 with bom", "\xEF\xBB\xBF" + accented, accented},
        {"utf-16le with bom", "\xFF\xFE" + utf16le(u"Révélateur;Température"), accented},
        {"utf-16le surrogate pair", "\xFF\xFE" + utf16le(u"a\U0001F600b"),
         "a\xF0\x9F\x98\x80"
         "b"},
        {"latin-1", "R\xE9v\xE9lateur;Temp\xE9rature", accented},
        {"latin-1 capitals",
         "\xC9tape;Dur\xE9"
         "e",
         "Étape;Durée"},
        {"ascii", "Film;Temps", "Film;Temps"},
        {"empty", "", ""},
        {"bom only", "\xEF\xBB\xBF", ""},
        {"utf-16 bom only", "\xFF\xFE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_text(c.bytes), c.text) << c.name;
}

TEST(TextFile, Utf8CheckDecidesLatin1) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    // C0 and C1 could only begin overlong two-byte forms and F5 would lie beyond U+10FFFF, so
    // those lead bytes fail whatever follows them.
    const Case cases[] = {
        {"ascii", "abc", true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x80\x99", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"lone continuation", "\x80", false},
        {"C0 lead", "\xC0\xA9", false},
        {"C1 lead", "\xC1\xA9", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"cut at the end", "ab\xC3", false},
        {"cut three", "\xE2\x80", false},
        {"bad continuation", "\xC3\x41", false},
        {"latin-1 é then space", "\xE9 ", false},
        // The check looks at lead and continuation ranges only: an overlong
        // three-byte form passes it ...
        {"overlong", "\xE0\x80\x80", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passes_utf8_check(c.bytes), c.utf8) << c.name;
}

TEST(TextFile, ResultIsAlwaysValidUtf8) {
    // The s suffix keeps the bytes after an embedded NUL; a plain literal would end there and lose
    // the surrogate.
    const std::string inputs[] = {
        "\xE0\x80\x80",              // overlong, passes the check
        "\xED\xA0\x80",              // a surrogate in UTF-8 form
        "\xF4\x90\x80\x80",          // beyond U+10FFFF
        "\xEF\xBB\xBF\xFF\xFEx",     // bad bytes after a UTF-8 mark
        "\xFF\xFE\x00\xD8x"s,        // lone high surrogate, then a cut unit
        "\xFF\xFE\x00\xDC\x41\x00"s, // lone low surrogate
    };
    for (const auto& in : inputs) {
        const std::string out = decode_text(in);
        // With an explicit length GLib looks at the whole result and refuses a NUL inside it; -1
        // would stop at the first NUL.
        EXPECT_TRUE(g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) << out;
    }
    EXPECT_EQ(decode_text("\xFF\xFE\x00\xDC\x41\x00"s), "\xEF\xBF\xBD"
                                                        "A");
    // The overlong form passes the check, so it is not read as Latin-1; each of its three bytes
    // becomes U+FFFD and the z after them survives.
    EXPECT_EQ(decode_text("\xE0\x80\x80z"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
}

TEST(TextFile, ReadsFilesAndRefusesWhatIsNotOne) {
    test::TempDir dir;
    test::write_file(dir.file("latin1.csv"), "R\xE9v\xE9lateur\n");
    EXPECT_EQ(read_text_file(dir.file("latin1.csv")), "Révélateur\n");
    test::write_file(dir.file("empty.csv"), "");
    EXPECT_EQ(read_text_file(dir.file("empty.csv")), "");
    // A missing file, a folder and an empty path give the same result as an empty file, so a
    // caller cannot tell them apart by the text.
    EXPECT_EQ(read_text_file(dir.file("missing.csv")), "");
    EXPECT_EQ(read_text_file(dir.path), ""); // a folder
    EXPECT_EQ(read_text_file(""), "");
    // A named pipe would block a plain open until a writer comes.
    const std::string fifo = dir.file("pipe.csv");
    // Must succeed before the read: without the pipe the path would just be missing, and the
    // expectation below would pass without testing anything.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(read_text_file(fifo), "");
}

} // namespace
} // namespace tempiro
