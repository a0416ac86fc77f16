#include "base/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glib.h>
#include <vector>

namespace tempiro {

namespace {

// The blanks trim() removes at both ends.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

} // namespace

// Only ASCII blanks go; a no-break space at either end stays and is left to space_at.
std::string trim(std::string_view t) {
    const size_t b = t.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    return std::string(t.substr(b, t.find_last_not_of(kBlanks) - b + 1));
}

void trim_in_place(std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    // The tail is cut first, so that fewer characters have to move when the head is erased.
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(kBlanks));
}

// Bytes above 7F are untouched, so UTF-8 text stays valid and typographic marks can still be
// recognised afterwards.
std::string ascii_lower(std::string_view t) {
    std::string out(t);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Lower-cases character by character. The result can differ in length from the input, so positions
// in one do not carry over to the other.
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
        gunichar u =
            g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
        // -1 means invalid and -2 means cut short; either way one byte is copied as it is and
        // reading resumes at the next.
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

// Reads the number at the start and ignores whatever follows: "12abc" gives 12. Leading blanks are
// not skipped, and without a single digit there is no result.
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
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // The exponent is gathered apart and kept only if it has digits: "1e3" is 1000, while "5e"
        // is just 5.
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

// Halves go away from zero: 450.5 becomes 451.
std::int64_t round_half_away(double x) {
    return static_cast<std::int64_t>(std::round(x));
}

// The pieces a duration is written with.
enum class Piece { Number, Colon, Hours, Minutes, Seconds, Fraction };

struct Token {
    Piece piece;
    double value = 0;      // Number, Fraction
    int digits = 0;        // Number: digits before the decimal separator
    bool fraction = false; // Number: a decimal separator, or a fraction, was written
    bool vulgar = false;   // Number: ½, ¼, ¾ or 1/2 ... is part of it
    bool known = true;     // Fraction: one of the halves and quarters charts print
};

// The fractions charts and tank lids print: halves and quarters. Others
// (⅓, 1/8 ...) are no time anyone publishes and are refused, with a reason.
bool known_fraction(int numerator, int denominator) {
    return (denominator == 2 || denominator == 4) && numerator >= 1 && numerator < denominator;
}

// A one-character fraction: its length in bytes, its value and whether it
// is a known one; 0 when there is none at i.
size_t vulgar_fraction_at(std::string_view s, size_t i, double& value, bool& known) {
    struct Glyph {
        std::string_view bytes;
        int numerator, denominator;
    };
    static constexpr Glyph glyphs[] = {
        {"\xC2\xBD", 1, 2},     {"\xC2\xBC", 1, 4},     {"\xC2\xBE", 3, 4},
        {"\xE2\x85\x93", 1, 3}, {"\xE2\x85\x94", 2, 3}, {"\xE2\x85\x95", 1, 5},
        {"\xE2\x85\x96", 2, 5}, {"\xE2\x85\x97", 3, 5}, {"\xE2\x85\x98", 4, 5},
        {"\xE2\x85\x99", 1, 6}, {"\xE2\x85\x9A", 5, 6}, {"\xE2\x85\x9B", 1, 8},
        {"\xE2\x85\x9C", 3, 8}, {"\xE2\x85\x9D", 5, 8}, {"\xE2\x85\x9E", 7, 8},
        {"\xE2\x85\x90", 1, 7}, {"\xE2\x85\x91", 1, 9}, {"\xE2\x85\x92", 1, 10},
    };
    for (const Glyph& g : glyphs)
        if (s.substr(i, g.bytes.size()) == g.bytes) {
            value = static_cast<double>(g.numerator) / g.denominator;
            known = known_fraction(g.numerator, g.denominator);
            return g.bytes.size();
        }
    return 0;
}

// The slash of "1/2", or the fraction slash of "1⁄2".
size_t fraction_slash_at(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    if (s[i] == '/') return 1;
    if (s.substr(i, 3) == "\xE2\x81\x84") return 3;
    return 0;
}

// So many digits are no duration anyone wrote; refusing them keeps every
// sum below far inside an int64.
constexpr int kMostDigits = 12;

// i may be at most s.size(), as substr throws beyond that. Near the end the piece is shorter than
// what and simply does not match.
bool starts(std::string_view s, size_t i, std::string_view what) {
    return s.substr(i, what.size()) == what;
}

// Spaces of every width that word processors put between a number and its unit.
size_t space_at(std::string_view s, size_t i) {
    // The result is a length in bytes, 0 for no space, so that the caller can step over it; i must
    // be inside the text. The two mark functions below work the same way.
    const char c = s[i];
    if (c == ' ' || c == '\t') return 1;
    if (starts(s, i, "\xC2\xA0")) return 2;                                     // no-break
    if (starts(s, i, "\xE2\x80\xAF") || starts(s, i, "\xE2\x80\x89")) return 3; // narrow, thin
    return 0;
}

// A minute mark: ' and the typographic forms a spreadsheet or a keyboard
// puts in its place (’ ‘ ′ ´).
size_t minute_mark_at(std::string_view s, size_t i) {
    if (s[i] == '\'') return 1;
    if (starts(s, i, "\xC2\xB4")) return 2;
    if (starts(s, i, "\xE2\x80\x99") || starts(s, i, "\xE2\x80\x98") ||
        starts(s, i, "\xE2\x80\xB2"))
        return 3;
    return 0;
}

// A second mark written as one character: " ″ ” “.
size_t second_mark_at(std::string_view s, size_t i) {
    if (s[i] == '"') return 1;
    if (starts(s, i, "\xE2\x80\xB3") || starts(s, i, "\xE2\x80\x9D") ||
        starts(s, i, "\xE2\x80\x9C"))
        return 3;
    return 0;
}

// Matches whole words in lower case only, so the caller has to lower-case the text first. A word
// outside the lists makes tokens_of refuse the entire text.
std::optional<Piece> unit_word(std::string_view w) {
    static constexpr std::string_view hours[] = {"h", "hr", "hrs", "heure", "heures"};
    static constexpr std::string_view minutes[] = {"m",      "mn",      "min",    "mins",
                                                   "minute", "minutes", "minuts", "mnt"};
    static constexpr std::string_view seconds[] = {"s",        "sec",    "secs",   "seconde",
                                                   "secondes", "second", "seconds"};
    for (auto h : hours)
        if (w == h) return Piece::Hours;
    for (auto m : minutes)
        if (w == m) return Piece::Minutes;
    for (auto x : seconds)
        if (w == x) return Piece::Seconds;
    return std::nullopt;
}

// The text cut into pieces; nothing when a character belongs to none.
std::optional<std::vector<Token>> tokens_of(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        if (size_t n = space_at(s, i)) {
            i += n;
            continue;
        }
        const char c = s[i];
        const bool separator = c == '.' || c == ',';
        if (g_ascii_isdigit(c) || (separator && i + 1 < s.size() && g_ascii_isdigit(s[i + 1]))) {
            std::string number;
            Token t{Piece::Number};
            while (i < s.size() && g_ascii_isdigit(s[i])) {
                number += s[i++];
                ++t.digits;
            }
            // "1/2": a fraction, not a number.
            if (t.digits > 0) {
                const size_t slash = fraction_slash_at(s, i);
                if (slash > 0 && i + slash < s.size() && g_ascii_isdigit(s[i + slash])) {
                    i += slash;
                    std::string below;
                    while (i < s.size() && g_ascii_isdigit(s[i]))
                        below += s[i++];
                    if (t.digits > 3 || below.size() > 3) return std::nullopt;
                    const int numerator = std::stoi(number);
                    const int denominator = std::stoi(below);
                    Token f{Piece::Fraction};
                    f.known = known_fraction(numerator, denominator);
                    f.value = denominator > 0 ? static_cast<double>(numerator) / denominator : 0;
                    out.push_back(f);
                    continue;
                }
            }
            if (i + 1 < s.size() && (s[i] == '.' || s[i] == ',') && g_ascii_isdigit(s[i + 1])) {
                t.fraction = true;
                number += '.';
                ++i;
                while (i < s.size() && g_ascii_isdigit(s[i]))
                    number += s[i++];
            }
            if (t.digits > kMostDigits) return std::nullopt;
            t.value = g_ascii_strtod(number.c_str(), nullptr);
            out.push_back(t);
            continue;
        }
        if (c == ':') {
            out.push_back({Piece::Colon});
            ++i;
            continue;
        }
        {
            Token f{Piece::Fraction};
            if (size_t n = vulgar_fraction_at(s, i, f.value, f.known)) {
                i += n;
                out.push_back(f);
                continue;
            }
        }
        if (size_t n = minute_mark_at(s, i)) {
            i += n;
            // Two minute marks in a row are the second mark ('' or ’’).
            if (i < s.size())
                if (size_t m = minute_mark_at(s, i)) {
                    i += m;
                    out.push_back({Piece::Seconds});
                    continue;
                }
            out.push_back({Piece::Minutes});
            continue;
        }
        if (size_t n = second_mark_at(s, i)) {
            i += n;
            out.push_back({Piece::Seconds});
            continue;
        }
        if (g_ascii_isalpha(c)) {
            size_t b = i;
            while (i < s.size() && g_ascii_isalpha(s[i]))
                ++i;
            const std::optional<Piece> unit = unit_word(s.substr(b, i - b));
            if (!unit) return std::nullopt;
            out.push_back({*unit});
            if (i < s.size() && s[i] == '.') ++i; // "min.", "s.": an abbreviation
            continue;
        }
        return std::nullopt;
    }
    return out;
}

double seconds_in(Piece unit) {
    return unit == Piece::Hours ? 3600 : unit == Piece::Minutes ? 60 : 1;
}

// "7:30", "1:05:00", with an optional unit word after it: "7:30 min" is
// minutes and seconds, "1:30 h" hours and minutes. Fields after the first
// have two digits below 60; only the last may carry a fraction.
std::int64_t colon_form(const std::vector<Token>& t) {
    std::vector<const Token*> fields;
    size_t i = 0;
    while (true) {
        if (i >= t.size() || t[i].piece != Piece::Number) return -1;
        fields.push_back(&t[i++]);
        if (i < t.size() && t[i].piece == Piece::Colon) {
            ++i;
            continue;
        }
        break;
    }
    if (fields.size() < 2 || fields.size() > 3) return -1;
    std::optional<Piece> unit;
    if (i < t.size()) unit = t[i++].piece;
    if (i != t.size()) return -1;
    if (unit == Piece::Seconds || unit == Piece::Number || unit == Piece::Colon) return -1;
    if (fields.size() == 3 && unit && unit != Piece::Hours) return -1;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Token& f = *fields[k];
        if (f.vulgar) return -1; // "7:30½" is no time a chart prints
        if (f.fraction && k + 1 != fields.size()) return -1;
        if (k > 0 && (f.digits != 2 || f.value >= 60)) return -1;
    }
    const double first_unit = fields.size() == 3 || unit == Piece::Hours ? 3600 : 60;
    double total = 0, scale = first_unit;
    for (const Token* f : fields) {
        total += f->value * scale;
        scale /= 60;
    }
    return round_half_away(total);
}

// "7 min 30 s", "7mn30", "1h05", "7'30''", "450 s", "7,5 min", "90": numbers
// each followed by its unit, from the largest unit down. The last number
// may go without one: alone it takes the default unit, after another it
// takes the unit below (1h05 is 1 h 5 min). After the first, a number is
// whole-unit-below-60 material: "7 min 75" is refused.
std::int64_t unit_form(const std::vector<Token>& t, int default_unit) {
    // Seconds add up here pair by pair: "1h05" gives 3600, then 5 takes minutes and adds 300, for
    // 3900.
    double total = 0;
    std::optional<Piece> previous; // the unit of the previous number
    size_t numbers = 0;
    size_t i = 0;
    while (i < t.size()) {
        const Token& n = t[i++];
        if (n.piece != Piece::Number) return -1; // a unit with no number before it
        ++numbers;
        std::optional<Piece> unit;
        // Whatever is not a number is a unit at this point, because parse_duration sends any text
        // with a colon to colon_form.
        if (i < t.size() && t[i].piece != Piece::Number) unit = t[i++].piece;
        const bool last = i == t.size();
        if (!unit) {
            // A number without a unit in the middle is ambiguous, as in "7 30 s", and is refused.
            if (!last) return -1;
            if (!previous) {
                // A lone number: with a default unit of 60, "90" is 5400 seconds; with 1 it is 90.
                total += n.value * default_unit;
                break;
            }
            // There is no unit below seconds for the last number to take.
            if (*previous == Piece::Seconds) return -1;
            unit = *previous == Piece::Hours ? Piece::Minutes : Piece::Seconds;
        }
        // Relies on the order of the enumerators Hours, Minutes, Seconds: a later unit must have a
        // higher value. This refuses "30 s 7 min" as well as a repeated unit.
        if (previous && static_cast<int>(*unit) <= static_cast<int>(*previous)) return -1;
        // A fraction followed by a smaller unit would count the same time twice over, so "7,5 min
        // 30 s" is refused while "7,5 min" is 450.
        if (n.fraction && !last) return -1;
        if (previous && n.value >= 60) return -1;
        total += n.value * seconds_in(*unit);
        previous = unit;
    }
    if (numbers == 0) return -1;
    return round_half_away(total);
}

} // namespace

// "7:30", "07:30", "100:00", the way tables and the program's own files
// write nearly every time: read without building anything.
static std::optional<std::int64_t> plain_minutes_seconds(std::string_view t) {
    // Exactly two digits must follow the colon, with one to six before it. Other shapes return
    // nothing, which means "try the full reader", not "wrong".
    const size_t colon = t.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 6 || t.size() != colon + 3)
        return std::nullopt;
    std::int64_t minutes = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (!g_ascii_isdigit(t[i])) return std::nullopt;
        minutes = minutes * 10 + (t[i] - '0');
    }
    if (!g_ascii_isdigit(t[colon + 1]) || !g_ascii_isdigit(t[colon + 2])) return std::nullopt;
    const int seconds = (t[colon + 1] - '0') * 10 + (t[colon + 2] - '0');
    // The shape fits but the value does not, so -1 is the final answer and the full reader is not
    // asked.
    if (seconds >= 60) return -1;
    return minutes * 60 + seconds;
}

namespace {

// "8 ½", "8½", "8 1/2": the fraction joins the whole number before it; a
// fraction alone ("½ min") is a number of its own. False when a fraction is
// not one of the halves and quarters.
bool join_fractions(std::vector<Token>& tokens) {
    std::vector<Token> out;
    out.reserve(tokens.size());
    for (const Token& t : tokens) {
        if (t.piece != Piece::Fraction) {
            out.push_back(t);
            continue;
        }
        if (!t.known) return false;
        if (!out.empty() && out.back().piece == Piece::Number && !out.back().fraction) {
            out.back().value += t.value;
            out.back().fraction = out.back().vulgar = true;
            continue;
        }
        Token n{Piece::Number};
        n.value = t.value;
        n.digits = 1;
        n.fraction = n.vulgar = true;
        out.push_back(n);
    }
    tokens = std::move(out);
    return true;
}

enum class DurationReading { Read, Unreadable, UnknownFraction };

DurationReading read_duration(std::string_view text, int default_unit, std::int64_t& seconds) {
    seconds = -1;
    if (const auto quick = plain_minutes_seconds(text)) {
        seconds = *quick;
        return seconds < 0 ? DurationReading::Unreadable : DurationReading::Read;
    }
    const std::string t = ascii_lower(trim(text));
    if (t.empty()) return DurationReading::Unreadable;
    std::optional<std::vector<Token>> tokens = tokens_of(t);
    if (!tokens || tokens->empty()) return DurationReading::Unreadable;
    if (!join_fractions(*tokens)) return DurationReading::UnknownFraction;
    bool colon = false;
    for (const Token& k : *tokens)
        colon = colon || k.piece == Piece::Colon;
    seconds = colon ? colon_form(*tokens) : unit_form(*tokens, default_unit);
    return seconds < 0 ? DurationReading::Unreadable : DurationReading::Read;
}

} // namespace

std::int64_t parse_duration(std::string_view text, int default_unit) {
    std::int64_t seconds = -1;
    read_duration(text, default_unit, seconds);
    return seconds;
}

std::string duration_refusal(std::string_view text, int default_unit) {
    std::int64_t seconds = -1;
    if (read_duration(text, default_unit, seconds) == DurationReading::UnknownFraction)
        return kFractionsRead;
    return {};
}

// Empty text means no offset, 0, while unreadable text gives no value. The sign is taken off first
// because parse_duration knows no negative times and uses -1 for failure: "-0:30" is read as 30
// and returned as -30. A bare number counts as seconds.
std::optional<std::int64_t> parse_signed_offset(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return 0;
    std::int64_t sign = 1;
    if (t[0] == '-') {
        sign = -1;
        t.erase(0, 1);
    } else if (t[0] == '+') {
        t.erase(0, 1);
    }
    const std::int64_t v = parse_duration(t, 1);
    if (v < 0) return std::nullopt;
    return sign * v;
}

// Returns Celsius. A written unit wins over fahrenheit_default, which applies only to a number
// with nothing behind it.
std::optional<double> parse_temperature(std::string_view text, bool fahrenheit_default) {
    // "20", "21,5": digits and one separator, the common case, read at once.
    if (!text.empty() && text.size() < 12 && g_ascii_isdigit(text.front()) &&
        g_ascii_isdigit(text.back()) &&
        text.find_first_not_of("0123456789.,") == std::string_view::npos &&
        std::count_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }) <= 1) {
        // Fewer than 12 characters were let in, so the copy and its terminator fit.
        char buf[16];
        size_t n = 0;
        for (char c : text)
            buf[n++] = c == ',' ? '.' : c;
        buf[n] = '\0';
        const double v = g_ascii_strtod(buf, nullptr);
        if (!fahrenheit_default) return v;
        // Converted values are rounded to a tenth of a degree: 68 gives 20, and 75 gives
        // 23.888..., so 23.9.
        return std::round((v - 32) * 5 / 9 * 10) / 10;
    }
    // Signs, units and surrounding spaces take this longer way. Lower-casing lets the unit lists
    // below hold small letters only.
    const std::string t = unicode_lower(trim(text));
    size_t i = 0;
    auto skip_spaces = [&] {
        while (i < t.size())
            if (size_t n = space_at(t, i))
                i += n;
            else
                break;
    };
    std::string number;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) number += t[i++];
    size_t digits = 0;
    while (i < t.size() && g_ascii_isdigit(t[i]))
        number += t[i++], ++digits;
    if (i + 1 < t.size() && (t[i] == '.' || t[i] == ',') && g_ascii_isdigit(t[i + 1])) {
        number += '.';
        ++i;
        while (i < t.size() && g_ascii_isdigit(t[i]))
            number += t[i++], ++digits;
    }
    // Unlike in durations, digits after the separator count towards the limit too.
    if (digits == 0 || digits > kMostDigits) return std::nullopt;
    skip_spaces();
    // All that remains must equal one list entry exactly, so "20 °C env." is refused instead of
    // being read as 20.
    const std::string_view unit = std::string_view(t).substr(i);
    static constexpr std::string_view celsius[] = {"",       "°",   "º",     "°c",      "ºc",
                                                   "° c",    "c",   "°c.",   "celsius", "degrés",
                                                   "degres", "deg", "deg c", "°celsius"};
    static constexpr std::string_view fahrenheit[] = {"°f",         "ºf",    "° f",        "f",
                                                      "fahrenheit", "deg f", "°fahrenheit"};
    bool in_fahrenheit = false;
    bool known = false;
    for (auto u : celsius)
        if (unit == u) {
            known = true;
            // Only the empty unit follows the caller's default; a bare degree sign is read as
            // Celsius.
            in_fahrenheit = u.empty() && fahrenheit_default;
        }
    for (auto u : fahrenheit)
        if (unit == u) known = in_fahrenheit = true;
    if (!known) return std::nullopt;
    const double v = g_ascii_strtod(number.c_str(), nullptr);
    if (!in_fahrenheit) return v;
    return std::round((v - 32) * 5 / 9 * 10) / 10;
}

// Both bounds are included in these checks. The -1 of a failed parse_duration is below 1, so it is
// refused without a separate test.
bool plausible_development_time(std::int64_t seconds) {
    return seconds >= 1 && seconds <= kLongestDevelopmentSec;
}

bool plausible_step_duration(std::int64_t seconds) {
    return seconds >= 1 && seconds <= kLongestStepSec;
}

// A NaN fails both comparisons and is refused.
bool plausible_bath_temperature(double celsius) {
    return celsius >= kColdestBathC && celsius <= kWarmestBathC;
}

// Drops every character that cannot belong to a number before reading: "1 000 ml" becomes 1000 and
// "1,5 l" becomes 1.5. Reading stops at the second number of a range, so "10-12" gives 10. There
// is no value only if nothing, or a lone minus, is left.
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

// The fallback is for text without a number in it; a written 0, or a lone ".", gives 0 instead.
double read_number_field(std::string_view text, double fallback) {
    auto v = parse_loose_number(text);
    return v ? *v : fallback;
}

std::string format_fixed(double x, int decimals) {
    // The clamp keeps the format valid and the text inside buf: the largest double has 309 digits
    // before the point, and a sign, the point and 17 decimals still fit.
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
    // Without this test the zeros of a whole number would go too, turning "20" into "2". With a
    // point, "2.50" becomes "2.5" and "3.00" becomes "3".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value rounds to "-0.0" and would be left as "-0" after trimming.
    if (s == "-0") s = "0";
    return s;
}

// One decimal at most, dropped when it is zero: 20.04 gives "20" and 20.5 gives "20.5".
std::string format_temperature(double celsius) {
    std::string s = format_fixed(celsius, 1);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.erase(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

// Hours appear only from 3600 seconds on: 450 gives "07:30" and 3900 gives "01:05:00", both of
// which parse_duration reads back to the same value. Negative input is shown as "00:00".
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
