#pragma once
// Reading a text file whatever its encoding: UTF-8 with or without byte
// order mark, UTF-16 (either byte order) with byte order mark, or one byte
// per character as Windows-1252 (of which Latin-1's printable range is a
// subset). The result is always valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

// The largest file read whole. Every file the program reads (times,
// coefficients, sequences, tables) is far smaller; a larger one is no such
// file, and reading it would take memory without bound.
inline constexpr std::int64_t kLargestTextFile = 16 * 1024 * 1024;

struct TextRead {
    std::string text;    // valid UTF-8; empty when the file is not read
    std::string failure; // why the file is not read at all, in French; empty otherwise
    // The lines (from 1) where a byte order mark stood inside the text, as
    // files joined end to end leave them: removed from the text.
    std::vector<std::int64_t> marks_removed;
};

// The whole text of a regular file of at most kLargestTextFile bytes;
// failure says why a file is not read (missing, a folder, too large...).
TextRead read_text_file_checked(const std::string& path);
// The text alone: empty when it is missing, unreadable, not a regular file
// (a folder, a pipe that would block), too large or empty.
std::string read_text_file(const std::string& path);

// The decoding step of read_text_file, on bytes already read. A text that
// is UTF-8 but for a few bytes stays UTF-8, those bytes becoming U+FFFD
// (which the readers refuse line by line), rather than being read whole as
// Windows-1252; UTF-16 without byte order mark is recognised by its zero
// bytes.
std::string decode_text(std::string_view bytes);

// The check that decides between UTF-8 and Latin-1 for a file without byte
// order mark: lead bytes C2-DF, E0-EF, F0-F4 followed by 1, 2 or 3 bytes in
// 80-BF; any other byte at a lead position above 7F fails.
bool passes_utf8_check(std::string_view bytes);

} // namespace tempiro
