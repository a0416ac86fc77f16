#include "base/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "base/glib_handles.h"

namespace tempiro {

namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Encodes one code point in 1 to 4 bytes, six bits per continuation byte: U+00E9 gives C3 A9 and
// U+20AC gives E2 82 AC. Surrogates are not checked here, so decode_utf16 must filter them out
// first.
void append_code_point(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool in_range(unsigned char c, unsigned char lo, unsigned char hi) {
    return c >= lo && c <= hi;
}

// The length of the well-formed UTF-8 sequence at i (overlong forms and
// surrogates refused), 0 when there is none.
size_t utf8_sequence_at(std::string_view in, size_t i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (in_range(c, 0xC2, 0xDF)) {
        len = 2;
    } else if (in_range(c, 0xE0, 0xEF)) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (in_range(c, 0xF0, 0xF4)) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    }
    if (len == 0 || i + len > in.size()) return 0;
    if (!in_range(static_cast<unsigned char>(in[i + 1]), lo, hi)) return 0;
    for (size_t k = 2; k < len; ++k)
        if (!in_range(static_cast<unsigned char>(in[i + k]), 0x80, 0xBF)) return 0;
    return len;
}

// Copies UTF-8 text, putting U+FFFD in place of every byte that does not
// start a well-formed sequence (overlong forms and surrogates included), so
// that nothing downstream ever sees invalid UTF-8.
void append_valid_utf8(std::string& out, std::string_view in) {
    out.reserve(out.size() + in.size());
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII are the common case: copy them in one go.
        size_t run = i;
        while (run < n && static_cast<unsigned char>(in[run]) < 0x80)
            ++run;
        if (run > i) {
            out.append(in.data() + i, run - i);
            i = run;
            if (i >= n) break;
        }
        const size_t len = utf8_sequence_at(in, i);
        if (len > 0) {
            out.append(in.data() + i, len);
            i += len;
        } else {
            out += kReplacement;
            ++i;
        }
    }
}

// Expects the bytes after the byte order mark. An odd last byte is not part of any unit and is
// reported at the end.
std::string decode_utf16(std::string_view in, bool big_endian) {
    std::string out;
    out.reserve(in.size());
    const size_t units = in.size() / 2;
    auto unit = [&](size_t k) {
        const auto lo = static_cast<std::uint32_t>(static_cast<unsigned char>(in[2 * k]));
        const auto hi = static_cast<std::uint32_t>(static_cast<unsigned char>(in[2 * k + 1]));
        return big_endian ? (lo << 8) | hi : lo | (hi << 8);
    };
    for (size_t k = 0; k < units; ++k) {
        std::uint32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            std::uint32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex.
                // The extra ++k consumes the second half.
                append_code_point(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            out += kReplacement; // a lone half of a surrogate pair
        else
            append_code_point(out, u);
    }
    if (in.size() % 2 != 0) out += kReplacement; // a cut last unit
    return out;
}

// Windows-1252, what spreadsheets on Windows save as "CSV": Latin-1 with
// typographic quotes, dashes, the euro sign and a few letters in 80-9F. The
// five bytes it leaves undefined keep their Latin-1 meaning.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Cannot fail, as every byte has a character, which is why decode_text keeps it for last.
std::string decode_windows1252(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (char ch : in) {
        const unsigned char c = static_cast<unsigned char>(ch);
        append_code_point(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

// A file that fails the UTF-8 check may still be UTF-8 with a few damaged
// bytes: it is when its well-formed multi-byte characters outnumber the
// bytes that are not. Windows-1252 text almost never forms one.
bool mostly_utf8(std::string_view bytes) {
    std::int64_t good = 0, bad = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
        } else if (size_t len = utf8_sequence_at(bytes, i)) {
            ++good;
            i += len;
        } else {
            ++bad;
            ++i;
        }
    }
    return good > bad;
}

// UTF-16 without byte order mark, as some tools write it: text of the
// Latin script has a zero byte in nearly every other place. The byte
// order whose high bytes are zero, or 0 when the text is not such.
int utf16_without_mark(std::string_view bytes) {
    const size_t units = std::min<size_t>(bytes.size() / 2, 4096);
    if (units < 2 || bytes.size() % 2 != 0) return 0;
    size_t zero_even = 0, zero_odd = 0;
    for (size_t k = 0; k < units; ++k) {
        if (bytes[2 * k] == 0) ++zero_even;
        if (bytes[2 * k + 1] == 0) ++zero_odd;
    }
    if (zero_odd * 10 >= units * 9 && zero_even == 0) return 1; // little-endian
    if (zero_even * 10 >= units * 9 && zero_odd == 0) return 2; // big-endian
    return 0;
}

} // namespace

// Looser than append_valid_utf8: it ignores the special second-byte ranges after E0, ED, F0 and
// F4. Text that passes may therefore still hold bad sequences.
bool passes_utf8_check(std::string_view bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (in_range(c, 0xC2, 0xDF))
            follow = 1;
        else if (in_range(c, 0xE0, 0xEF))
            follow = 2;
        else if (in_range(c, 0xF0, 0xF4))
            follow = 3;
        else
            return false;
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        if (i + follow >= n && follow > 0) return false;
        for (size_t k = 1; k <= follow; ++k)
            if (!in_range(static_cast<unsigned char>(bytes[i + k]), 0x80, 0xBF)) return false;
        i += follow + 1;
    }
    return true;
}

std::string decode_text(std::string_view bytes) {
    std::string out;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        append_valid_utf8(out, bytes.substr(3));
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        out = decode_utf16(bytes.substr(2), false);
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        out = decode_utf16(bytes.substr(2), true);
    } else if (const int order = utf16_without_mark(bytes)) {
        out = decode_utf16(bytes, order == 2);
    } else if (passes_utf8_check(bytes) || mostly_utf8(bytes)) {
        append_valid_utf8(out, bytes);
    } else {
        out = decode_windows1252(bytes);
    }
    return out;
}

namespace {

// Byte order marks inside the text (files joined end to end) would end up
// inside a name: removed, and their lines noted.
void remove_inner_marks(TextRead& read) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string& t = read.text;
    size_t at = t.find(kMark);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(t.size());
    std::int64_t line = 1;
    size_t from = 0;
    while (at != std::string::npos) {
        for (size_t i = from; i < at; ++i)
            if (t[i] == '\n') ++line;
        out.append(t, from, at - from);
        if (read.marks_removed.empty() || read.marks_removed.back() != line)
            read.marks_removed.push_back(line);
        from = at + kMark.size();
        at = t.find(kMark, from);
    }
    out.append(t, from, std::string::npos);
    t = std::move(out);
}

std::string megabytes(std::int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s + " Mo";
}

} // namespace

TextRead read_text_file_checked(const std::string& path) {
    TextRead read;
    GStatBuf st;
    if (path.empty() || g_stat(path.c_str(), &st) != 0) {
        read.failure = "fichier introuvable ou illisible";
        return read;
    }
    if (!S_ISREG(st.st_mode)) {
        read.failure = "ce n'est pas un fichier";
        return read;
    }
    if (static_cast<std::int64_t>(st.st_size) > kLargestTextFile) {
        read.failure = "fichier trop grand (" + megabytes(st.st_size) + " ; " +
                       megabytes(kLargestTextFile) + " au plus)";
        return read;
    }
    GStrOwned data;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), out_ptr(data), &size, nullptr)) {
        read.failure = "fichier illisible";
        return read;
    }
    // It may have grown since it was looked at.
    if (static_cast<std::int64_t>(size) > kLargestTextFile) {
        read.failure = "fichier trop grand (" + megabytes(static_cast<std::int64_t>(size)) + " ; " +
                       megabytes(kLargestTextFile) + " au plus)";
        return read;
    }
    read.text = decode_text(std::string_view(data.get(), size));
    data.reset();
    remove_inner_marks(read);
    if (read.text.empty()) read.failure = "fichier vide";
    return read;
}

std::string read_text_file(const std::string& path) {
    TextRead read = read_text_file_checked(path);
    return read.failure.empty() ? std::move(read.text) : std::string();
}

} // namespace tempiro
