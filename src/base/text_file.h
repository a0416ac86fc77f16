#pragma once
// Reading a text file whatever its encoding: UTF-8 with or without byte
// order mark, UTF-16 (either byte order) with byte order mark, or one byte
// per character as Windows-1252 (of which Latin-1's printable range is a
// subset). The result is always valid UTF-8.
#include <string>
#include <string_view>

namespace tempiro {

// The whole text of a regular file; empty when it is missing, unreadable,
// not a regular file (a folder, a pipe that would block) or empty.
std::string read_text_file(const std::string& path);

// The decoding step of read_text_file, on bytes already read.
std::string decode_text(std::string_view bytes);

// The check that decides between UTF-8 and Latin-1 for a file without byte
// order mark: lead bytes C2-DF, E0-EF, F0-F4 followed by 1, 2 or 3 bytes in
// 80-BF; any other byte at a lead position above 7F fails.
bool passes_utf8_check(std::string_view bytes);

} // namespace tempiro
