// Names found the way people type them: every query of the typed-names
// table finds one of its right names first among the starter set's
// developers and films, and the rules that make it so.
#include "base/name_search.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "knowledge/name_aliases.h"
#include "support/typed_names.h"

namespace tempiro::test {
namespace {

std::vector<std::string> starter_names() {
    std::vector<std::string> names;
    for (auto n : kStarterDevelopers)
        names.emplace_back(n);
    for (auto n : kStarterFilms)
        names.emplace_back(n);
    return names;
}

TEST(NameSearch, EveryTypedNameFindsARightOneFirst) {
    const std::vector<std::string> names = starter_names();
    for (const TypedName& t : kTypedNames) {
        SCOPED_TRACE(std::string(t.typed));
        const std::vector<std::size_t> found = rank_names(NameQuery(t.typed, kNameAliases), names);
        if (t.right.size() == 0) {
            EXPECT_TRUE(found.empty()) << "first: " << (found.empty() ? "" : names[found[0]]);
            continue;
        }
        ASSERT_FALSE(found.empty());
        bool right = false;
        for (auto r : t.right)
            right = right || names[found[0]] == r;
        EXPECT_TRUE(right) << "first: " << names[found[0]];
    }
}

TEST(NameSearch, KeysFoldWhatPeopleTypeDifferently) {
    const std::pair<const char*, const char*> keys[] = {
        {"Ilford HP5 Plus", "ilfordhp5plus"},
        {"Ilford HP5+", "ilfordhp5plus"},
        {"Kodak T-MAX 400", "kodaktmax400"},
        {"kodak t.max  400", "kodaktmax400"},
        {"Révélateur Œuvre", "revelateuroeuvre"},
        {"Straße", "strasse"},
        {"1+1", "11"}, // a dilution keeps its digits, "+" between them is no "plus"
        {"  ", ""},
        {"Фото 400", "фото400"}, // another script: kept, lower-cased
    };
    for (const auto& [name, core] : keys)
        EXPECT_EQ(name_key(name).core, core) << name;
    const NameKey k = name_key("Kodak T-MAX400");
    // Words begin at "kodak", "t", "max" and at the number after letters.
    std::vector<int> starts;
    for (size_t i = 0; i < k.core.size(); ++i)
        if (k.word_start[i]) starts.push_back(static_cast<int>(i));
    EXPECT_EQ(starts, (std::vector<int>{0, 5, 6, 9}));
}

TEST(NameSearch, TiersFromWholeNameToTypo) {
    struct Case {
        const char* query;
        const char* name;
        MatchTier tier;
    };
    const Case cases[] = {
        {"hp5 plus", "Ilford HP5 Plus", MatchTier::Whole},
        {"ilford hp5 plus", "Ilford HP5 Plus", MatchTier::Whole},
        {"hp5", "Ilford HP5 Plus", MatchTier::WordStart},
        {"pan 400", "Foma Fomapan 400", MatchTier::Inside},
        {"kentmere 400", "Kentmere Pan 400", MatchTier::Words},
        {"hp5 pluss", "Ilford HP5 Plus", MatchTier::Near},
        // The numbers are never a typo: another number is another film.
        {"tmax 100", "Kodak T-MAX 400", MatchTier::None},
        {"hp4", "Ilford HP5 Plus", MatchTier::None},
        {"fp5", "Ilford FP4 Plus", MatchTier::None},
        // Three letters are too few to guess from.
        {"trx", "Kodak Tri-X 400", MatchTier::None},
        {"zz", "Kodak Tri-X 400", MatchTier::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameQuery(c.query).match(c.name).tier, c.tier) << c.query << " / " << c.name;
    // An empty query finds everything, in order.
    EXPECT_TRUE(NameQuery(" - ").empty());
    const std::vector<std::string> two = {"b", "a"};
    EXPECT_EQ(rank_names(NameQuery(""), two), (std::vector<std::size_t>{0, 1}));
}

// A list keeps one kind of match: the names holding the query, else those
// holding its words, else the typos.
TEST(NameSearch, ListsKeepOnlyTheBestKindOfMatch) {
    const std::vector<std::string> names = {"Kodak T-MAX 400", "Kodak T-MAX 100", "Kodak T-MAX 40",
                                            "Kodak T-MAX 1000"};
    const std::vector<std::size_t> found = rank_names(NameQuery("tmax 100"), names);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(names[found[0]], "Kodak T-MAX 100"); // whole at its end: before "1000"
    EXPECT_EQ(names[found[1]], "Kodak T-MAX 1000");
    // Weights break a tie: the film with more lines first.
    const std::vector<std::string> films = {"Kodak Tri-X 320", "Kodak Tri-X 400"};
    const std::vector<std::int64_t> lines = {30, 127};
    EXPECT_EQ(rank_names(NameQuery("trix"), films, lines).front(), 1u);
    // A line's names together: words spread over the film and the developer.
    const NameKey film = name_key("Ilford HP5 Plus"), developer = name_key("Kodak XTOL"),
                  iso = name_key("400");
    const NameKey* line[] = {&film, &developer, &iso};
    EXPECT_EQ(NameQuery("xtol hp5").match_any(line).tier, MatchTier::Words);
    EXPECT_EQ(NameQuery("hp5 400").match_any(line).tier, MatchTier::Words);
    EXPECT_EQ(NameQuery("hp5 800").match_any(line).tier, MatchTier::None);
    EXPECT_EQ(NameQuery("xtol").match_any(line).tier, MatchTier::Whole);
}

} // namespace
} // namespace tempiro::test
