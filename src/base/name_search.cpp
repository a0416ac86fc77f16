/*
 * Searches names by a reduced form, the core, in which only letters and digits remain. name_key
 * builds the core and marks where words begin; a NameQuery does the same once for the typed text
 * and adds its digit runs and aliases. match_any then tries three ways in turn: the whole query
 * inside one name, its words spread over the names, and last a typo, each only when the one before
 * found nothing. rank_names runs this over a list, keeps the names found the same way as the best
 * one, and sorts them.
 */
#include "base/name_search.h"

#include <algorithm>
#include <glib.h>
#include <numeric>

namespace tempiro {

namespace {

// Letters whose decomposition holds no plain letter.
std::string_view ligature(gunichar u) {
    // Only lower-case forms are listed: name_key lower-cases the letter before it asks.
    switch (u) {
    case 0x00E6: // æ
        return "ae";
    case 0x0153: // œ
        return "oe";
    case 0x00DF: // ß
        return "ss";
    case 0x00F8: // ø
        return "o";
    case 0x0142: // ł
        return "l";
    case 0x0111: // đ
        return "d";
    case 0x00FE: // þ
        return "th";
    case 0x0131: // ı
        return "i";
    default:
        return {};
    }
}

bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Gathers a core piece by piece and keeps one word_start flag per byte, so both always have the
// same length. A gap adds nothing to the core; it only makes the next piece begin a word.
struct KeyBuilder {
    NameKey key;
    bool in_word = false;
    char last = 0; // the last byte appended

    void letters(std::string_view s, bool digits) {
        if (s.empty()) return;
        // A number after letters begins a word of its own: "tmax400" holds "400".
        const bool starts = !in_word || (digits && last != 0 && !ascii_digit(last));
        // Only the first byte of a piece can begin a word; the rest of "plus", or of a letter of
        // several bytes, is marked false.
        for (size_t i = 0; i < s.size(); ++i) {
            key.core += s[i];
            key.word_start.push_back(i == 0 && starts);
        }
        last = s.back();
        in_word = true;
    }
    void gap() { in_word = false; }
};

} // namespace

NameKey name_key(std::string_view name) {
    KeyBuilder b;
    b.key.core.reserve(name.size());
    b.key.word_start.reserve(name.size());
    const size_t n = name.size();
    size_t i = 0;
    while (i < n) {
        const char c = name[i];
        const unsigned char u8 = static_cast<unsigned char>(c);
        if (u8 < 0x80) {
            char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (ascii_alnum(lower)) {
                b.letters(std::string_view(&lower, 1), ascii_digit(lower));
            } else if (c == '+' && !(i + 1 < n && g_ascii_isdigit(name[i + 1]) && i > 0 &&
                                     g_ascii_isdigit(name[i - 1]))) {
                // "HP5+" is said "HP5 Plus"; "1+1" stays a dilution.
                b.gap();
                b.letters("plus", false);
                b.gap();
            } else {
                b.gap();
            }
            ++i;
            continue;
        }
        const gunichar u = g_utf8_get_char_validated(name.data() + i, static_cast<gssize>(n - i));
        // A malformed or cut-off sequence ends the word, and reading resumes one byte further on.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            b.gap();
            ++i;
            continue;
        }
        // Moves past the character before the branches below, which all rely on it when they
        // continue.
        i = static_cast<size_t>(g_utf8_next_char(name.data() + i) - name.data());
        const gunichar lower = g_unichar_tolower(u);
        if (!g_unichar_isalnum(lower)) {
            b.gap();
            continue;
        }
        if (std::string_view lig = ligature(lower); !lig.empty()) {
            b.letters(lig, false);
            continue;
        }
        gunichar parts[8];
        // Splits an accented letter into its base and marks: "é" gives "e" and a combining accent,
        // of which only "e" passes the ASCII filter.
        const gsize count = g_unichar_fully_decompose(lower, FALSE, parts, 8);
        std::string plain;
        for (gsize k = 0; k < count; ++k)
            if (parts[k] < 0x80 && g_ascii_isalnum(static_cast<char>(parts[k])))
                plain += g_ascii_tolower(static_cast<char>(parts[k]));
        if (plain.empty()) {
            // A letter of another script: kept as it is, lower-cased.
            char buf[8];
            const int len = g_unichar_to_utf8(lower, buf);
            plain.assign(buf, static_cast<size_t>(len));
        }
        b.letters(plain, false);
    }
    // The move is written out because returning a member of a local object would copy it.
    return std::move(b.key);
}

bool better_match(const NameMatch& a, const NameMatch& b) {
    // The fields are compared in order of weight, and a later one counts only when those before it
    // are equal. Two equal matches give false both ways, which sorting requires.
    if (a.tier != b.tier) return a.tier > b.tier;
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.extra != b.extra) return a.extra < b.extra;
    return a.position < b.position;
}

namespace {

// Splits a query into the cores of its words, as name_key reads them.
std::vector<std::string> word_cores(const NameKey& key) {
    std::vector<std::string> out;
    for (size_t i = 0; i < key.core.size(); ++i) {
        // Splits at the flags and not at spaces, so "tmax400" and "tmax 400" both give "tmax" and
        // "400".
        if (key.word_start[i] || out.empty()) out.emplace_back();
        out.back() += key.core[i];
    }
    return out;
}

// The fewest edits (a letter added, dropped, changed, or two swapped) that
// make `q` appear somewhere in `t`, or limit + 1 when more are needed; the
// end of the best place in *end.
int edits_to_appear(std::string_view q, std::string_view t, int limit, size_t* end) {
    const size_t m = q.size(), n = t.size();
    // An edit-distance table of which only three rows are kept; a swap of neighbours looks back
    // two rows. The zeros let the query begin anywhere in t at no cost, and taking the lowest
    // value of the last row lets it end anywhere. "ilfrod" in "ilfordhp5" costs 1, the swap of "r"
    // and "o", with *end at 6.
    std::vector<int> before(n + 1, 0), previous(n + 1, 0), current(n + 1, 0);
    // Row 0: the query may begin anywhere in the name.
    for (size_t i = 1; i <= m; ++i) {
        current[0] = static_cast<int>(i);
        int row_best = current[0];
        for (size_t j = 1; j <= n; ++j) {
            const int same = q[i - 1] == t[j - 1] ? 0 : 1;
            int v = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + same});
            if (i > 1 && j > 1 && q[i - 1] == t[j - 2] && q[i - 2] == t[j - 1])
                v = std::min(v, before[j - 2] + 1);
            current[j] = v;
            row_best = std::min(row_best, v);
        }
        // No later row can fall below the lowest value of this one, so the search can stop early.
        if (row_best > limit) return limit + 1;
        // Rotates the rows: the oldest becomes scratch space and is overwritten in full. After the
        // loop the last row is therefore in previous.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    int best = limit + 1;
    for (size_t j = 0; j <= n; ++j)
        if (previous[j] < best) {
            best = previous[j];
            if (end) *end = j;
        }
    return best;
}

// Typos allowed for a query of that many letters and digits.
int allowed_edits(size_t letters) {
    // Short queries get no typos, as one edit would turn them into another name: "hp4" allows
    // none, "rodnal" one, "microphen" two.
    if (letters < 4) return 0;
    if (letters < 8) return 1;
    return 2;
}

// Longer names than this are not searched for typos: no name is that long,
// and the work grows with it.
constexpr size_t kLongestNearName = 160;

} // namespace

NameQuery::NameQuery(std::string_view text, std::span<const NameAlias> aliases) {
    const NameKey key = name_key(text);
    core_ = key.core;
    words_ = word_cores(key);
    std::string run;
    for (char c : core_) {
        if (ascii_digit(c)) {
            run += c;
        } else if (!run.empty()) {
            digit_runs_.push_back(run);
            run.clear();
        }
    }
    // A run that reaches the end of the core has no letter after it to close it.
    if (!run.empty()) digit_runs_.push_back(run);
    for (const NameAlias& a : aliases)
        if (core_ == a.typed) alias_cores_.emplace_back(a.means);
    // One slot per word, so that word_in can use the same index for both lists. Where several
    // aliases fit a word the last one stays, while alias_cores_ above keeps them all.
    alias_words_.assign(words_.size(), std::string());
    for (size_t w = 0; w < words_.size(); ++w)
        for (const NameAlias& a : aliases)
            if (words_[w] == a.typed) alias_words_[w] = a.means;
}

NameMatch NameQuery::match_core(std::string_view core, const NameKey& name) const {
    NameMatch m;
    const std::string& t = name.core;
    size_t at = t.find(core);
    if (at == std::string::npos) return m;
    m.extra = static_cast<int>(t.size() - core.size());
    const size_t last = t.rfind(core);
    // Whole needs the last occurrence to reach the end of the name and to begin a word: "hp5plus"
    // in "ilfordhp5plus" gives position 6 and extra 6.
    if (last + core.size() == t.size() && name.word_start[last]) {
        m.tier = MatchTier::Whole;
        m.position = static_cast<int>(last);
        return m;
    }
    // Steps by one byte, so overlapping occurrences are tried too. The first at a word start wins:
    // "hp5" in "ilfordhp5plus" gives position 6 and extra 10.
    for (size_t p = at; p != std::string::npos; p = t.find(core, p + 1))
        if (name.word_start[p]) {
            m.tier = MatchTier::WordStart;
            m.position = static_cast<int>(p);
            return m;
        }
    m.tier = MatchTier::Inside;
    m.position = static_cast<int>(at);
    return m;
}

bool NameQuery::word_in(std::size_t w, const NameKey& name) const {
    // The word may be anywhere in the name, not only where one of its words begins.
    if (name.core.find(words_[w]) != std::string::npos) return true;
    return !alias_words_[w].empty() && name.core.find(alias_words_[w]) != std::string::npos;
}

NameMatch NameQuery::match(const NameKey& name) const {
    const NameKey* one[] = {&name};
    return match_any(one);
}

NameMatch NameQuery::match_any(std::span<const NameKey* const> names) const {
    NameMatch best;
    if (core_.empty()) {
        best.tier = MatchTier::Whole;
        return best;
    }
    for (const NameKey* name : names) {
        NameMatch m = match_core(core_, *name);
        // Only a strictly better match replaces the best, so on a tie the earlier name stays, and
        // the typed text stays ahead of its alias.
        if (better_match(m, best)) best = m;
        for (const std::string& alias : alias_cores_) {
            NameMatch a = match_core(alias, *name);
            if (better_match(a, best)) best = a;
        }
    }
    if (best) return best;

    // A single word is the whole core, which was already looked for above.
    if (words_.size() >= 2) {
        bool all = true;
        for (size_t w = 0; w < words_.size() && all; ++w) {
            bool found = false;
            // Each word may be found in a different name, but every word must be found in one of
            // them.
            for (const NameKey* name : names)
                found = found || word_in(w, *name);
            all = found;
        }
        if (all) {
            // Distance, position and extra stay at zero, so all matches of this tier are equal and
            // rank_names orders them by weight.
            best.tier = MatchTier::Words;
            return best;
        }
    }

    const int limit = allowed_edits(core_.size());
    if (limit == 0) return best;
    for (const NameKey* name : names) {
        const std::string& t = name->core;
        if (t.size() > kLongestNearName) continue;
        // A typo is in the letters: the numbers must be there as typed.
        bool numbers = true;
        // "tmax 100" is dropped here for a name whose only number is 400, though one changed digit
        // would be within the limit.
        for (const std::string& run : digit_runs_)
            numbers = numbers && t.find(run) != std::string::npos;
        if (!numbers) continue;
        size_t end = 0;
        const int d = edits_to_appear(core_, t, limit, &end);
        if (d > limit) continue;
        NameMatch m;
        m.tier = MatchTier::Near;
        m.distance = d;
        m.extra = static_cast<int>(t.size() > core_.size() ? t.size() - core_.size() : 0);
        // An estimate: the end of the match less the length of the query, which edits can shift by
        // a letter or two. The test keeps the unsigned subtraction from wrapping below zero.
        m.position = static_cast<int>(end > core_.size() ? end - core_.size() : 0);
        if (better_match(m, best)) best = m;
    }
    return best;
}

namespace {
// The three ways a query finds names: whole in one of them, by its words
// spread over them, or as a typo.
int kind_of(MatchTier tier) {
    // Inside, WordStart and Whole share one kind, so a Whole match does not hide the Inside ones;
    // Words and Near each stand alone.
    return tier >= MatchTier::Inside ? 3 : static_cast<int>(tier);
}
} // namespace

bool keeps_match(const NameMatch& match, MatchTier best_found) {
    return match && kind_of(match.tier) == kind_of(best_found);
}

std::vector<std::size_t> rank_names(const NameQuery& query, std::span<const std::string> names,
                                    std::span<const std::int64_t> weights) {
    std::vector<std::size_t> out;
    if (query.empty()) {
        out.resize(names.size());
        std::iota(out.begin(), out.end(), std::size_t{0});
        return out;
    }
    std::vector<NameMatch> matches(names.size());
    MatchTier best = MatchTier::None;
    for (size_t i = 0; i < names.size(); ++i) {
        matches[i] = query.match(names[i]);
        // Relies on MatchTier being declared from worst to best.
        best = std::max(best, matches[i].tier);
    }
    // The best tier must be known for all names before any can be kept, hence a second pass. It
    // adds indices in rising order, which the stable sort preserves between equals.
    for (size_t i = 0; i < names.size(); ++i)
        if (keeps_match(matches[i], best)) out.push_back(i);
    // A name without a weight counts as 0, which also covers an empty list of weights.
    const auto weight = [&](size_t i) { return i < weights.size() ? weights[i] : 0; };
    std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
        if (better_match(matches[a], matches[b])) return true;
        if (better_match(matches[b], matches[a])) return false;
        return weight(a) > weight(b);
    });
    return out;
}

} // namespace tempiro
