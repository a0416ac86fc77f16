#pragma once
// Finding a developer or a film the way people type it: from the box, from
// memory or from a forum, with spaces, hyphens, dots, "+", case and accents
// as they come. "hp5" finds HP5 Plus, "trix" Tri-X 400, "tmax 400" T-MAX
// 400, "id11" ID-11, "ddx" Ilfotec DD-X. Names and queries are compared by
// their core of letters and digits; a query that is nowhere in a name may
// still be a small typo of it, but never of another number ("hp4" is not
// HP5, "tmax 100" is not T-MAX 400).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

// A name as the search compares it: lower-case letters and digits only,
// accents and ligatures made plain, "+" after a name read as "plus"
// ("Ilford HP5+" and "Ilford HP5 Plus" are both "ilfordhp5plus"), and where
// each of its words begins in that core.
struct NameKey {
    std::string core;
    std::vector<bool> word_start; // one per byte of core
};
NameKey name_key(std::string_view name);

// What people type for a name that holds none of its letters: the codes
// printed on the box and the film's edge ("TMY" for T-MAX 400).
struct NameAlias {
    std::string_view typed; // as a name_key core: "tmy"
    std::string_view means; // the core it stands for: "tmax400"
};

// How well a query finds a name, from worst to best.
enum class MatchTier : int {
    None = 0,
    Near,      // a typo or two away
    Words,     // every word of the query is in it, in any order
    Inside,    // the query's letters and digits are in it
    WordStart, // ... where one of its words begins
    Whole,     // the name, or its end from a word on ("hp5 plus" for Ilford HP5 Plus)
};

struct NameMatch {
    MatchTier tier = MatchTier::None;
    int distance = 0; // Near: the number of edits
    int position = 0; // where in the name's core the query was found
    int extra = 0;    // letters of the name the query does not cover
    explicit operator bool() const { return tier != MatchTier::None; }
};
// True when a finds its name better than b does.
bool better_match(const NameMatch& a, const NameMatch& b);

class NameQuery {
  public:
    explicit NameQuery(std::string_view text, std::span<const NameAlias> aliases = {});
    // A query of no letter or digit finds everything.
    bool empty() const { return core_.empty(); }
    NameMatch match(const NameKey& name) const;
    NameMatch match(std::string_view name) const { return match(name_key(name)); }
    // A line has several names (its film and its developer): the query
    // finds one of them whole, or its words are spread over them ("xtol
    // hp5").
    NameMatch match_any(std::span<const NameKey* const> names) const;

  private:
    NameMatch match_core(std::string_view core, const NameKey& name) const;
    bool word_in(std::size_t word, const NameKey& name) const;

    std::string core_;
    std::vector<std::string> words_;       // cores of the query's words
    std::vector<std::string> digit_runs_;  // every run of digits of the query
    std::vector<std::string> alias_cores_; // what the whole query stands for
    std::vector<std::string> alias_words_; // per word: what it stands for, or ""
};

// Whether a list keeps a match when the best of all is best_found: a query
// found whole somewhere (Inside and better) lists only those names; its
// words spread over a name, only those; typos only when nothing else is
// found. "tmax 100" lists T-MAX 100, not T-MAX 400 at 1+100, nor what is
// one letter away.
bool keeps_match(const NameMatch& match, MatchTier best_found);

// The names the query finds, best first (ties: the heavier first, then the
// name's order); empty query: every name in its order. weights may be
// empty, or one per name (the number of lines of a film, for instance).
std::vector<std::size_t> rank_names(const NameQuery& query, std::span<const std::string> names,
                                    std::span<const std::int64_t> weights = {});

} // namespace tempiro
