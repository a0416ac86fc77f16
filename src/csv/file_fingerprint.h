#pragma once
// What tells that a file changed since its last import: the MD5 of its bytes.
#include <string>

namespace tempiro {

// Lower-case hexadecimal MD5 of the file's bytes (32 digits); empty when it
// is not a regular file or cannot be read.
std::string file_fingerprint(const std::string& path);

} // namespace tempiro
