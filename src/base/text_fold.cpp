#include "base/text_fold.h"

#include "base/values.h"

namespace tempiro {

namespace {

// The plain letter of an accented French letter once lower-cased: all of
// them are the two-byte forms C3 xx, and this is the xx part; 0 otherwise.
char plain_letter(unsigned char second_byte) {
    switch (second_byte) {
    case 0xA9: // é
    case 0xA8: // è
    case 0xAA: // ê
    case 0xAB: // ë
        return 'e';
    case 0xA0: // à
    case 0xA2: // â
    case 0xA4: // ä
        return 'a';
    case 0xAE: // î
    case 0xAF: // ï
        return 'i';
    case 0xB4: // ô
    case 0xB6: // ö
        return 'o';
    case 0xB9: // ù
    case 0xBB: // û
    case 0xBC: // ü
        return 'u';
    case 0xA7: // ç
        return 'c';
    default:
        return 0;
    }
}

} // namespace

std::string fold_text(std::string_view text) {
    const std::string lower = unicode_lower(text);
    std::string out;
    out.reserve(lower.size());
    for (size_t i = 0; i < lower.size(); ++i) {
        // A C3 byte that is not UTF-8 was kept as it is: its next byte is no
        // continuation byte, so it maps to nothing.
        if (static_cast<unsigned char>(lower[i]) == 0xC3 && i + 1 < lower.size()) {
            if (char plain = plain_letter(static_cast<unsigned char>(lower[i + 1]))) {
                out += plain;
                ++i;
                continue;
            }
        }
        out += lower[i];
    }
    return out;
}

} // namespace tempiro
