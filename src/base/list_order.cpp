/*
 * Compares two list cells by what their column holds. compare_cells asks key_of to read each text
 * as a number: a plain value, a share of water, seconds or a packed date. Where both have one, the
 * numbers decide; equal or absent keys fall through to natural_compare. That walks the case- and
 * accent-folded texts, taking runs of digits as whole numbers, and settles what is left by raw
 * bytes. The functions keep no state, so they can serve directly as a sort's comparison.
 */
#include "base/list_order.h"

#include <cstdint>
#include <glib.h>
#include <string>

#include "base/text_fold.h"
#include "base/values.h"

namespace tempiro {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

int sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// A run of digits starting at i: its length, leading zeros skipped in *from.
size_t digit_run(std::string_view s, size_t i, size_t* from) {
    size_t j = i;
    while (j < s.size() && digit(s[j]))
        ++j;
    // Stops one short of the end so that "000" keeps its last zero: "007" leaves "7", "000" leaves
    // "0".
    size_t k = i;
    while (k + 1 < j && s[k] == '0')
        ++k;
    *from = k;
    return j - i;
}

// The decimal part after a number, "5" of "20,5": empty when there is none.
std::string_view decimals_at(std::string_view s, size_t i) {
    // A separator counts only with a digit right after it, so the full stop of "ISO 400." is not
    // taken for decimals.
    if (i + 1 >= s.size() || (s[i] != ',' && s[i] != '.') || !digit(s[i + 1])) return {};
    size_t j = i + 1;
    while (j < s.size() && digit(s[j]))
        ++j;
    return s.substr(i + 1, j - i - 1);
}

int compare_folded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t fa = 0, fb = 0;
            const size_t la = digit_run(a, i, &fa), lb = digit_run(b, j, &fb);
            const std::string_view na = a.substr(fa, i + la - fa), nb = b.substr(fb, j + lb - fb);
            // With leading zeros gone, the longer run is the larger number and equal lengths
            // compare as text. Nothing is converted, so a run of digits of any length cannot
            // overflow.
            if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
            if (int c = na.compare(nb)) return c < 0 ? -1 : 1;
            // The full length, zeros included, is stepped over on each side: "007" and "7" count
            // as equal here and the walk goes on behind both.
            i += la;
            j += lb;
            const std::string_view da = decimals_at(a, i), db = decimals_at(b, j);
            // A number without decimals comes before the same number with some, even "20" against
            // "20,0".
            if (da.empty() != db.empty()) return da.empty() ? -1 : 1;
            if (!da.empty()) {
                // As fractions: "5" is more than "25".
                const size_t n = std::max(da.size(), db.size());
                for (size_t k = 0; k < n; ++k) {
                    const char ca = k < da.size() ? da[k] : '0';
                    const char cb = k < db.size() ? db[k] : '0';
                    if (ca != cb) return ca < cb ? -1 : 1;
                }
                // The extra one is the separator, which decimals_at leaves out of its result.
                i += da.size() + 1;
                j += db.size() + 1;
            }
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is the beginning of the other: the shorter comes first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// "15/01/2024 14:30", "2024-01-15 14:30:05" as one growing number.
std::optional<double> date_key(std::string_view text) {
    std::int64_t n[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < text.size() && count < 6) {
        if (!digit(text[i])) {
            ++i;
            continue;
        }
        std::int64_t v = 0;
        int digits = 0;
        // Nine digits at most keep v far from overflow; a longer run continues in the next field.
        while (i < text.size() && digit(text[i]) && digits < 9) {
            v = v * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        n[count++] = v;
    }
    // Day, month and year are required; a missing time stays at zero, so a bare date sorts at its
    // midnight.
    if (count < 3) return std::nullopt;
    std::int64_t y, m, d;
    if (n[0] > 31) { // year first
        y = n[0];
        m = n[1];
        d = n[2];
    } else {
        d = n[0];
        m = n[1];
        y = n[2];
    }
    // Each field gets its own decimal places, the year highest: "15/01/2024 14:30" becomes
    // 20240115143000.
    const double key =
        static_cast<double>(((y * 100 + m) * 100 + d) * 1000000 + (n[3] * 100 + n[4]) * 100 + n[5]);
    return key;
}

std::optional<double> key_of(CellOrder order, std::string_view text) {
    switch (order) {
    case CellOrder::Text:
        return std::nullopt;
    case CellOrder::Number:
    case CellOrder::Temperature:
        return first_number(text);
    case CellOrder::Dilution:
        return dilution_water_share(text);
    case CellOrder::Duration: {
        const std::int64_t s = parse_duration(text, 60);
        // A negative result is taken as no duration, which puts the cell after those that have
        // one.
        if (s < 0) return std::nullopt;
        return static_cast<double>(s);
    }
    case CellOrder::Date:
        return date_key(text);
    }
    return std::nullopt;
}

} // namespace

int natural_compare(std::string_view a, std::string_view b) {
    if (int c = compare_folded(fold_text(a), fold_text(b))) return c;
    // Equal but for case and accents: still one order, always the same.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::optional<double> first_number(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!digit(text[i])) continue;
        std::string number;
        while (i < text.size() && digit(text[i]))
            number += text[i++];
        // The number is rebuilt with a point whatever the text used, because g_ascii_strtod reads
        // only that, in any locale: "21,5" is passed on as "21.5".
        const std::string_view d = decimals_at(text, i);
        if (!d.empty()) number += "." + std::string(d);
        return g_ascii_strtod(number.c_str(), nullptr);
    }
    return std::nullopt;
}

std::optional<double> dilution_water_share(std::string_view dilution) {
    const std::string t = fold_text(trim(dilution));
    for (const char* neat : {"stock", "pur", "non dilue", "concentre", "undiluted", "neat"})
        if (t.rfind(neat, 0) == 0) return 0.0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!digit(t[i])) continue;
        size_t j = i;
        while (j < t.size() && (digit(t[j]) || t[j] == ',' || t[j] == '.'))
            ++j;
        size_t k = j;
        while (k < t.size() && t[k] == ' ')
            ++k;
        // The first number must be followed by "+" or ":"; a text such as "400 ml" is no dilution.
        if (k >= t.size() || (t[k] != '+' && t[k] != ':')) return std::nullopt;
        ++k;
        while (k < t.size() && t[k] == ' ')
            ++k;
        const std::optional<double> part = first_number(t.substr(i, j - i));
        if (k >= t.size() || !digit(t[k]) || !part) return std::nullopt;
        const std::optional<double> water = first_number(t.substr(k));
        // "0+0" would otherwise divide by zero.
        if (!water || *part + *water <= 0) return std::nullopt;
        // 1+25 gives 25/26, about 0.962, and 1+100 gives 100/101, about 0.990, so the stronger mix
        // sorts first.
        return *water / (*part + *water);
    }
    return std::nullopt;
}

int compare_cells(CellOrder order, std::string_view a, std::string_view b) {
    const std::optional<double> ka = key_of(order, a), kb = key_of(order, b);
    if (ka && kb) {
        // Equal keys do not end the comparison: "1+1" and "1:1" are both 0.5 and are told apart as
        // text below.
        if (int c = sign(*ka - *kb)) return c;
    } else if (ka || kb) {
        return ka ? -1 : 1;
    }
    return natural_compare(a, b);
}

} // namespace tempiro
