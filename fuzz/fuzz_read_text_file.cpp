// Decodes arbitrary bytes as read_text_file does: the result is always valid
// UTF-8, and plain ASCII passes unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <string>

#include "base/text_file.h"

namespace {
// g_utf8_validate refuses NUL bytes, which are valid UTF-8: check the parts
// between them.
bool valid_utf8(const std::string& s) {
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t nul = s.find('\0', start);
        std::size_t end = nul == std::string::npos ? s.size() : nul;
        if (!g_utf8_validate(s.data() + start, static_cast<gssize>(end - start), nullptr))
            return false;
        if (nul == std::string::npos) break;
        start = nul + 1;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = tempiro::decode_text(bytes);
    if (!valid_utf8(text)) std::abort();
    // Plain ASCII passes unchanged; with NUL bytes in every other place it
    // is UTF-16 without its mark, and is read as such.
    bool ascii = true, nul = false;
    for (unsigned char c : bytes) {
        if (c >= 0x80) ascii = false;
        if (c == 0) nul = true;
    }
    if (ascii && !nul && text != bytes) std::abort();
    if (tempiro::passes_utf8_check(bytes) && bytes.rfind("\xFF\xFE", 0) != 0 &&
        g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr) &&
        bytes.rfind("\xEF\xBB\xBF", 0) != 0 && text != bytes)
        std::abort();
    return 0;
}
