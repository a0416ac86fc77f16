/*
 * Turns typed text into seconds and numbers and formats them back, with no state kept between
 * calls. The number parsers reduce their input to digits and separators, then hand the decimal to
 * leading_decimal, which converts it with GLib's ASCII routines. Durations with colons take a
 * separate whole-number path. Failure shows differently by entry point: -1 from parse_duration,
 * nothing from leading_decimal and parse_loose_number, 0 from parse_signed_offset.
 */
#include "knowledge/values.h"

#include <cmath>
#include <cstdio>
#include <glib.h>

namespace tempiro {

std::string trim(std::string_view t) {
    size_t b = 0, e = t.size();
    auto space = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (b < e && space(static_cast<unsigned char>(t[b])))
        ++b;
    while (e > b && space(static_cast<unsigned char>(t[e - 1])))
        --e;
    return std::string(t.substr(b, e - b));
}

std::string ascii_lower(std::string_view t) {
    std::string out(t);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string unicode_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            ++i;
            continue;
        }
        // Gives -1 for an invalid sequence and -2 for one cut off by the end of the text. In both
        // cases one byte is copied and reading resumes at the next, so the loop still advances.
        gunichar u =
            g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        i = static_cast<size_t>(g_utf8_next_char(text.data() + i) - text.data());
        // g_unichar_tolower maps one character without the locale's rules.
        char buf[8];
        int len = g_unichar_to_utf8(g_unichar_tolower(u), buf);
        out.append(buf, static_cast<size_t>(len));
    }
    return out;
}

std::optional<double> leading_decimal(std::string_view t) {
    // Accept what strtod accepts for a plain decimal: sign, digits, one
    // point, digits, optional exponent. Built by hand so that no locale
    // decides what the separator is.
    size_t i = 0;
    std::string buf;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) buf += t[i++];
    size_t digits = 0;
    while (i < t.size() && g_ascii_isdigit(t[i]))
        buf += t[i++], ++digits;
    if (i < t.size() && t[i] == '.') {
        buf += t[i++];
        while (i < t.size() && g_ascii_isdigit(t[i]))
            buf += t[i++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    // The exponent joins buf only with a digit behind it: "2e3" gives 2000, while "12e+" gives 12.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) exp += t[j++];
        size_t ed = 0;
        while (j < t.size() && g_ascii_isdigit(t[j]))
            exp += t[j++], ++ed;
        if (ed > 0) buf += exp;
    }
    return g_ascii_strtod(buf.c_str(), nullptr);
}

namespace {

// Whole number from the leading digits of a colon field; empty counts 0.
std::int64_t leading_whole(std::string_view field) {
    std::int64_t v = 0;
    for (char c : field) {
        if (!g_ascii_isdigit(c)) break;
        // The bound leaves room for v * 10 + 9, so the accumulation cannot overflow.
        if (v > (INT64_MAX - 9) / 10) return v; // absurd input: stop growing
        v = v * 10 + (c - '0');
    }
    return v;
}

std::int64_t round_half_away(double x) {
    double r = std::round(x);
    // The negated comparison also catches NaN, for which the cast below would be undefined.
    if (!(r < 9.2e18)) return INT64_MAX / 4; // huge input: clamp well inside int64
    return static_cast<std::int64_t>(r);
}

bool contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

} // namespace

// Without colons the text is a decimal times the unit: "1,5 min" gives 1.5 * 60 = 90. With colons
// the unit is ignored, and "6:30" gives 6 * 60 + 30 = 390 under either default. A bare "0" gives
// -1 because the value must be above 0, whereas "0:00" gives 0.
std::int64_t parse_duration(std::string_view text, int default_unit) {
    std::string t = ascii_lower(trim(text));
    if (t.empty()) return -1;
    int unit = default_unit;
    if (contains(t, "min") || contains(t, "mn"))
        unit = 60;
    else if (contains(t, "sec") || t.back() == 's')
        unit = 1;

    std::string kept;
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        // U+2019 is E2 80 99 in UTF-8.
        if (c == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
            static_cast<unsigned char>(t[i + 2]) == 0x99) {
            // Both kinds of apostrophe act as the minute mark: "6'30" becomes "6:30", and "6'" is
            // six minutes with an empty seconds field.
            kept += ':';
            i += 2;
            continue;
        }
        if (c == '\'') c = ':';
        if (g_ascii_isdigit(c) || c == ':' || c == '.' || c == ',') kept += static_cast<char>(c);
    }
    if (kept.empty()) return -1;

    size_t colons = 0;
    for (char c : kept)
        if (c == ':') ++colons;
    if (colons == 0) {
        for (char& c : kept)
            if (c == ',') c = '.';
        auto v = leading_decimal(kept);
        if (!v || !(*v > 0)) return -1;
        return round_half_away(*v * unit);
    }
    // Has to precede the split: two colons make at most three fields, the size of the array.
    if (colons > 2) return -1;
    std::int64_t fields[3] = {0, 0, 0};
    size_t n = 0, start = 0;
    for (size_t i = 0; i <= kept.size(); ++i) {
        if (i == kept.size() || kept[i] == ':') {
            fields[n++] = leading_whole(std::string_view(kept).substr(start, i - start));
            start = i + 1;
        }
    }
    // INT64_MAX / 8000 per field keeps the sum in range, as the weights add up to at most 3600 +
    // 60 + 1 = 3661.
    auto clamp = [](std::int64_t v) { return std::min<std::int64_t>(v, INT64_MAX / 8000); };
    if (colons == 1) return clamp(fields[0]) * 60 + clamp(fields[1]);
    return clamp(fields[0]) * 3600 + clamp(fields[1]) * 60 + clamp(fields[2]);
}

// The sign is taken off first because parse_duration drops a minus: "-0:45" is read as 45 and
// returned as -45.
std::int64_t parse_signed_offset(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return 0;
    std::int64_t sign = 1;
    if (t[0] == '-') {
        sign = -1;
        t.erase(0, 1);
    } else if (t[0] == '+') {
        t.erase(0, 1);
    }
    std::int64_t v = parse_duration(t, 1);
    if (v < 0) v = 0;
    return sign * v;
}

// Foreign characters are skipped, so "20 °C" gives 20. A minus is kept wherever it stands, but
// leading_decimal stops at one inside the number, and "3-4" gives 3.
std::optional<double> parse_loose_number(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (g_ascii_isdigit(c) || c == '.' || c == ',' || c == '-') kept += c;
    if (kept.empty() || kept == "-") return std::nullopt;
    for (char& c : kept)
        if (c == ',') c = '.';
    auto v = leading_decimal(kept);
    if (v) return v;
    // Only separators and signs, like a lone ".": strtod reads 0.
    return 0.0;
}

// A lone "." reads as 0, not as the fallback.
double read_number_field(std::string_view text, double fallback) {
    auto v = parse_loose_number(text);
    return v ? *v : fallback;
}

std::string format_fixed(double x, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 17) decimals = 17;
    char buf[G_ASCII_DTOSTR_BUF_SIZE + 400];
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
    g_ascii_formatd(buf, sizeof buf, fmt, x);
    return buf;
}

std::string format_trimmed(double x, int max_decimals) {
    std::string s = format_fixed(x, max_decimals);
    // Zeros are stripped only when there is a point, so "100" written with 0 decimals stays whole,
    // while "2.50" becomes "2.5" and "3.00" becomes "3".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string format_temperature(double celsius) {
    std::string s = format_fixed(celsius, 1);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

// 390 gives "06:30" and 3725 gives "01:02:05"; hours are not wrapped at 24.
std::string format_duration(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[64];
    if (seconds >= 3600)
        std::snprintf(
            buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return buf;
}

} // namespace tempiro
