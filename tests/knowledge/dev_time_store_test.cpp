/*
 * Checks the stored development times against a test database: saving, copying, deleting, finding
 * and listing lines, and the source text each line carries. Tests write through save_line, mostly
 * by way of a small fixture helper, then read back with load_line, list_lines or a row count, so
 * that both the result and the tables are checked. Developer and film names live in tables of
 * their own, filled when a line is saved and emptied when no line uses them. A line saved this way
 * belongs to the user, so a test that needs a published line calls set_line_source afterwards. The
 * last tests drive upsert_published_line, which takes a prepared writer and decides between the
 * stored line and the one from a file.
 */
#include "knowledge/dev_time_store.h"

#include <gtest/gtest.h>

#include "knowledge/coefficients.h"
#include "support/failing_statements.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// Shares the database of DbFixture and shortens the two steps that nearly every test here repeats.
// The tables of lines, developers and films hold nothing until a test adds to them, which is why
// the tests can compare absolute counts.
struct LineStore : test::DbFixture {
    // The table name is spliced into the text because SQL binds values, not identifiers. Callers
    // therefore pass fixed literals.
    std::int64_t count(const char* table) {
        return db.query_int(std::string("SELECT COUNT(*) FROM ") + table);
    }
    // Returns the new id, or 0 when the line is refused.
    std::int64_t add(const char* dev, const char* film, const char* dil, const char* iso,
                     double temp, std::int64_t sec) {
        // The second argument picks the row: 0 inserts, another value updates that row. The id
        // inside DevTimeLine is 0 even in the updates further down, so it does not choose the
        // target.
        return save_line(db, 0, DevTimeLine{0, dev, film, dil, iso, temp, sec});
    }
};

TEST_F(LineStore, SaveAndLoadRoundTrip) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20.5, 540);
    ASSERT_GT(id, 0);
    auto l = load_line(db, id);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->id, id);
    EXPECT_EQ(l->developer, "Rodinal");
    EXPECT_EQ(l->film, "HP5+");
    EXPECT_EQ(l->dilution, "1+25");
    EXPECT_EQ(l->iso, "400");
    EXPECT_DOUBLE_EQ(l->temperature_c, 20.5);
    EXPECT_EQ(l->duration_sec, 540);
    // An id without a row gives an empty optional, and so does 0, the value a failed save returns.
    // A caller can pass such a result on and still get a clear "no line".
    EXPECT_FALSE(load_line(db, id + 1));
    EXPECT_FALSE(load_line(db, 0));
}

TEST_F(LineStore, NamesAreCreatedOnceWhateverTheirCase) {
    add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    EXPECT_EQ(count("developers"), 1);
    EXPECT_EQ(count("films"), 1);
    // The dilution differs from the first line's. With 1+25 again the save would be refused as a
    // duplicate and would say nothing about how names are matched.
    const std::int64_t id = add("RODINAL", "hp5+", "1+50", "400", 20, 900);
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("developers"), 1);
    EXPECT_EQ(count("films"), 1);
    // The name as first met is kept.
    EXPECT_EQ(load_line(db, id)->developer, "Rodinal");
    // A third spelling, never saved with a line, still resolves to the existing row.
    EXPECT_EQ(get_or_create_name_id(db, "developers", "rodinal"),
              get_or_create_name_id(db, "developers", "Rodinal"));
}

TEST_F(LineStore, OnlyTheTwoNameTablesAreAccepted) {
    // A table name cannot be a bound value, so names outside the accepted pair give id 0 instead
    // of reaching a table. The second case would otherwise carry a whole statement along with it.
    EXPECT_EQ(get_or_create_name_id(db, "sequences", "x"), 0);
    EXPECT_EQ(get_or_create_name_id(db, "films; DROP TABLE films", "x"), 0);
    EXPECT_GT(get_or_create_name_id(db, "films", "x"), 0);
    // Listing follows the same rule, but answers an unaccepted table with an empty list.
    EXPECT_TRUE(list_names(db, "dev_times").empty());
}

TEST_F(LineStore, NamesWithQuotesAreBoundNotSpliced) {
    // Both names hold characters that would end an SQL literal. Reading the film back unchanged
    // shows that the text was stored as data.
    const std::int64_t id = add("O'Brien \"dev\"", "Film'); DELETE FROM films; --", "", "", 20, 60);
    ASSERT_GT(id, 0);
    EXPECT_EQ(load_line(db, id)->film, "Film'); DELETE FROM films; --");
    // The filter text takes the same path: its apostrophe has to be matched as a character of the
    // name.
    EXPECT_EQ(list_lines(db, "O'Brien").size(), 1u);
}

TEST_F(LineStore, DuplicateOfAnotherLineFailsAndStillPurges) {
    add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    // Same developer and dilution as the first line, but another film and ISO, so it is a separate
    // line until the update below gives it the first one's conditions.
    const std::int64_t other = add("Rodinal", "FP4", "1+25", "125", 20, 600);
    // Modifying to the first line's conditions, and adding the same again.
    EXPECT_EQ(save_line(db, other, DevTimeLine{0, "Rodinal", "HP5+", "1+25", "400", 20, 1}), 0);
    // The times differ, 999 here against 540 stored, yet the save is refused: the duration is not
    // part of what makes two lines the same.
    EXPECT_EQ(add("Rodinal", "HP5+", "1+25", "400", 20, 999), 0);
    // The refused update must leave the row whole, not half moved to the other film.
    EXPECT_EQ(load_line(db, other)->film, "FP4");
    // A failed save with new names leaves no orphan behind.
    EXPECT_EQ(add("Xtol", "Tri-X", "Stock", "400", 20, 0), 0); // duration must be > 0
    // One developer, Rodinal, and two films, HP5+ and FP4. Xtol and Tri-X came with the refused
    // save and must not stay.
    EXPECT_EQ(count("developers"), 1);
    EXPECT_EQ(count("films"), 2);
}

TEST_F(LineStore, ChangingTheDeveloperRemovesTheOldOneWithItsCoefficients) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    DeveloperCoefficients k;
    // Any value other than the default of 7 would do; it makes a surviving row visible at the end
    // of the test.
    k.temp_coeff_pct = 9;
    ASSERT_TRUE(save_coefficients(db, "Rodinal", k));
    // An update keeps the id. This line was the last one using Rodinal, so moving it to Xtol
    // leaves the old name without a line.
    EXPECT_EQ(save_line(db, id, DevTimeLine{0, "Xtol", "HP5+", "1+25", "400", 20, 540}), id);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers WHERE name = 'Rodinal'"), 0);
    // Back under the old name: a fresh row with default coefficients.
    save_line(db, id, DevTimeLine{0, "Rodinal", "HP5+", "1+25", "400", 20, 540});
    // A result of 9 here would mean that the coefficients had outlived their developer and come
    // back with the name.
    EXPECT_DOUBLE_EQ(load_coefficients(db, "Rodinal").temp_coeff_pct, 7.0);
}

TEST_F(LineStore, UpdatingAMissingLineFails) {
    // No row has this id. The save must not fall back to inserting, and names it may have created
    // on the way must be gone again, as the two counts check.
    EXPECT_EQ(save_line(db, 4242, DevTimeLine{0, "Rodinal", "HP5+", "", "", 20, 60}), 0);
    EXPECT_EQ(count("dev_times"), 0);
    EXPECT_EQ(count("developers"), 0);
}

TEST_F(LineStore, DuplicateFindsTheFirstFreeCopyName) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+1", "400", 20, 540);
    // The first copy has no number and the second starts at 2, so the numbering counts copies and
    // not suffixes.
    const char* expected[] = {"1+1 (copie)", "1+1 (copie 2)", "1+1 (copie 3)"};
    for (const char* dilution : expected) {
        // The copy is made from the original each time, not from the previous copy, so the
        // suffixes do not pile up into "(copie) (copie)".
        const std::int64_t copy = duplicate_line(db, id);
        ASSERT_GT(copy, 0);
        auto l = load_line(db, copy);
        EXPECT_EQ(l->dilution, dilution);
        EXPECT_EQ(l->film, "HP5+");
        EXPECT_EQ(l->iso, "400");
        EXPECT_EQ(l->duration_sec, 540);
    }
    // With the first two taken by hand, the third is made.
    const std::int64_t other = add("Xtol", "FP4", "Stock", "", 20, 400);
    add("Xtol", "FP4", "Stock (copie)", "", 20, 400);
    add("Xtol", "FP4", "Stock (copie 2)", "", 20, 400);
    // The search goes by the names already taken for these conditions, whoever created them:
    // (copie) and (copie 2) exist, so (copie 3) is the first free one.
    EXPECT_EQ(load_line(db, duplicate_line(db, other))->dilution, "Stock (copie 3)");
}

TEST_F(LineStore, DuplicateEdgeCases) {
    const std::int64_t id = add("Rodinal", "HP5+", "", "400", 20, 540);
    // With an empty dilution there is nothing to put before the suffix, and no leading space
    // either.
    EXPECT_EQ(load_line(db, duplicate_line(db, id))->dilution, "(copie)");
    // Copying a line that does not exist gives 0, like a failed save.
    EXPECT_EQ(duplicate_line(db, id + 1000), 0);
    // Fifty copies exhaust the names.
    for (int i = 1; i < 50; ++i)
        ASSERT_GT(duplicate_line(db, id), 0) << i;
    // One copy was made before the loop and 49 inside it, which uses up the fifty names. The next
    // call must give up with 0 and add no row.
    EXPECT_EQ(duplicate_line(db, id), 0);
    // The fifty copies and the original.
    EXPECT_EQ(count("dev_times"), 51);
}

TEST_F(LineStore, DeletingTheLastLineRemovesDeveloperAndFilm) {
    const std::int64_t a = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    const std::int64_t b = add("Rodinal", "FP4", "1+25", "125", 20, 600);
    // HP5+ loses its only line here, while Rodinal is still used by the second line. The developer
    // must stay and the film must go, so each name is judged by itself.
    delete_line(db, a);
    EXPECT_EQ(count("developers"), 1);
    auto films = list_names(db, "films");
    ASSERT_EQ(films.size(), 1u);
    EXPECT_EQ(films[0].second, "FP4");
    delete_line(db, b);
    EXPECT_EQ(count("developers"), 0);
    EXPECT_EQ(count("films"), 0);
}

TEST_F(LineStore, DeletingClearsTheScenarioLinkButKeepsItsSteps) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    // Without a WHERE clause this links every development to the line, so the check after the
    // delete can compare with the whole table.
    db.execute("UPDATE developments SET dev_time_id = ?", {id});
    // Taken before the delete, because the steps must come through it unchanged even though their
    // development loses its link.
    const std::int64_t steps = count("steps");
    delete_line(db, id);
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developments WHERE dev_time_id IS NULL"),
              count("developments"));
    EXPECT_EQ(count("steps"), steps);
}

TEST_F(LineStore, FindLineIdMatchesExactTextsAndNearTemperature) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    // The order of arguments is temperature, film, developer, dilution, ISO; film comes before
    // developer, the reverse of DevTimeLine. Both are texts, so a swap would compile and simply
    // find nothing.
    EXPECT_EQ(find_line_id(db, 20.0, "HP5+", "Rodinal", "1+25", "400"), id);
    // Names match in any case, and a temperature 0.0009 away still counts as equal, which absorbs
    // rounding in stored decimals.
    EXPECT_EQ(find_line_id(db, 20.0009, "hp5+", "RODINAL", "1+25", "400"), id);
    // 0.002 is already too far: the tolerance lies between these two values.
    EXPECT_EQ(find_line_id(db, 20.002, "HP5+", "Rodinal", "1+25", "400"), 0);
    // Unlike the names, the dilution is compared as written, so one trailing space makes it
    // another dilution.
    EXPECT_EQ(find_line_id(db, 20.0, "HP5+", "Rodinal", "1+25 ", "400"), 0);
    EXPECT_EQ(find_line_id(db, 20.0, "HP5+", "Rodinal", "1+25", "800"), 0);
}

TEST_F(LineStore, UpdateDuration) {
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    update_line_duration(db, id, 600);
    EXPECT_EQ(load_line(db, id)->duration_sec, 600);
}

TEST_F(LineStore, ListOrderAndFilter) {
    // The rows go in out of order, so that a list in insertion order could not pass.
    add("Xtol", "Tri-X", "Stock", "400", 20, 420);
    add("Rodinal", "HP5+", "1+50", "400", 20, 1200);
    add("Rodinal", "HP5+", "1+25", "400", 24, 400);
    add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    add("Rodinal", "FP4", "1+25", "125", 20, 600);
    auto all = list_lines(db, "");
    ASSERT_EQ(all.size(), 5u);
    // Developer first, then film, then dilution. The two equal 1+25 entries are told apart by
    // temperature after the loop.
    const char* order[][3] = {{"Rodinal", "FP4", "1+25"},
                              {"Rodinal", "HP5+", "1+25"},
                              {"Rodinal", "HP5+", "1+25"},
                              {"Rodinal", "HP5+", "1+50"},
                              {"Xtol", "Tri-X", "Stock"}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].developer, order[i][0]) << i;
        EXPECT_EQ(all[i].film, order[i][1]) << i;
        EXPECT_EQ(all[i].dilution, order[i][2]) << i;
    }
    // The 24 °C line was added before the 20 °C one, so this order comes from sorting by
    // temperature.
    EXPECT_DOUBLE_EQ(all[1].temperature_c, 20);
    EXPECT_DOUBLE_EQ(all[2].temperature_c, 24);

    EXPECT_EQ(list_lines(db, "  hp5 ").size(), 3u); // film, any case, trimmed
    EXPECT_EQ(list_lines(db, "TOL").size(), 1u);    // developer
    EXPECT_EQ(list_lines(db, "nothing").size(), 0u);
}

// The filters find names the way people type them; the lines a filter
// finds better come first, then in the list's order, where numbers count
// as numbers and dilutions by their share of water.
TEST_F(LineStore, ListsFindAsPeopleTypeAndSortAsTheyCount) {
    // The sample gives one film under several dilutions and ISOs, one developer with several
    // films, and names that differ mainly by a number, so each filter has near misses to leave
    // out.
    add("Kodak D-76", "Kodak Tri-X 400", "1+1", "400", 20, 585);
    add("Kodak D-76", "Kodak Tri-X 400", "stock", "1600", 20, 660);
    add("Kodak D-76", "Kodak Tri-X 400", "stock", "400", 20, 405);
    add("Kodak D-76", "Kodak T-MAX 400", "stock", "400", 20, 480);
    add("Ilford ID-11", "Ilford HP5 Plus", "1+3", "400", 20, 1200);
    add("Ilford ID-11", "Ilford HP5 Plus", "1+1", "400", 20, 780);
    add("Kodak XTOL", "Ilford HP5 Plus", "1+1", "400", 20, 660);
    add("Kodak XTOL", "Ilford Delta 3200", "stock", "3200", 20, 540);
    add("Kodak XTOL", "Ilford Delta 400", "stock", "400", 20, 480);
    // Joins the four fields that identify a line here into one text, so that a single comparison
    // checks both which lines were found and their order.
    auto films = [&](std::string_view filter) {
        std::vector<std::string> out;
        for (const DevTimeLine& l : list_lines(db, filter))
            out.push_back(l.developer + "|" + l.film + "|" + l.dilution + "|" + l.iso);
        return out;
    };
    using V = std::vector<std::string>;
    // The hyphen of Tri-X does not stand in the way. Stock holds no added water and comes before
    // 1+1; within stock, ISO 400 comes before 1600, which a text sort would reverse.
    EXPECT_EQ(films("trix"),
              (V{"Kodak D-76|Kodak Tri-X 400|stock|400", "Kodak D-76|Kodak Tri-X 400|stock|1600",
                 "Kodak D-76|Kodak Tri-X 400|1+1|400"}));
    // The plus sign has to match the word Plus. The three lines belong to two developers.
    EXPECT_EQ(films("HP5+").size(), 3u);
    // 1+1 is half water and 1+3 three quarters, hence this order.
    EXPECT_EQ(films("ID11"),
              (V{"Ilford ID-11|Ilford HP5 Plus|1+1|400", "Ilford ID-11|Ilford HP5 Plus|1+3|400"}));
    EXPECT_EQ(films("d76").size(), 4u);
    EXPECT_EQ(films("tmax 400"), (V{"Kodak D-76|Kodak T-MAX 400|stock|400"}));
    // TMY is the film code of T-MAX 400 and shares no run of letters with the name that a plain
    // text search could find.
    EXPECT_EQ(films("TMY"), (V{"Kodak D-76|Kodak T-MAX 400|stock|400"}));
    // Words spread over the developer, the film and the ISO.
    EXPECT_EQ(films("xtol hp5"), (V{"Kodak XTOL|Ilford HP5 Plus|1+1|400"}));
    // Here 1600 occurs only as an ISO, while the film's own name says 400. The number picks one
    // line out of the three that "trix" finds.
    EXPECT_EQ(films("trix 1600"), (V{"Kodak D-76|Kodak Tri-X 400|stock|1600"}));
    // A typo, when nothing else is found; never another number.
    EXPECT_EQ(films("detla 3200"), (V{"Kodak XTOL|Ilford Delta 3200|stock|3200"}));
    // One wrong digit is another film, not a typo, so neither Delta 400 nor Delta 3200 may be
    // offered for 800.
    EXPECT_TRUE(films("delta 800").empty());
    // Names in number order: Delta 400 before Delta 3200.
    EXPECT_EQ(films("delta"), (V{"Kodak XTOL|Ilford Delta 400|stock|400",
                                 "Kodak XTOL|Ilford Delta 3200|stock|3200"}));
    // The wizard's and the editor's chooser: one developer, the film filter.
    const std::int64_t d76 = get_or_create_name_id(db, "developers", "Kodak D-76");
    LineChooser c = fill_line_chooser(db, d76, "tri x", 0);
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.rows[0].dilution, "stock");
    // The developer's name may be typed in the filter even though the chooser is already limited
    // to that developer; "d76" must not empty the list.
    EXPECT_EQ(fill_line_chooser(db, d76, "d76 tmax", 0).rows.size(), 1u);
    EXPECT_TRUE(fill_line_chooser(db, d76, "hp5", 0).rows.empty()); // none of its films
}

TEST_F(LineStore, ImportedLinesSayWhereTheyComeFrom) {
    // The text names the sheet; the flag says whether the line is the user's.
    const LineSource sheet{"Kodak F-4017, p. 3", false};
    const LineSource none{"", false};
    // The value is midnight exactly, so a conversion to a zone west of Greenwich would print the
    // 14th. The date must be shown as stored.
    const std::int64_t day = 1705276800; // 15/01/2024, local wall time
    // With a named sheet, the file follows in parentheses. Without one, the file stands alone as
    // the source, as the next check shows.
    EXPECT_EQ(source_label(sheet, {"Kodak D-76.csv", day}),
              "Kodak F-4017, p. 3 (fichier « Kodak D-76.csv », importé le 15/01/2024)");
    EXPECT_EQ(source_label(none, {"Kodak D-76.csv", day}),
              "fichier « Kodak D-76.csv », importé le 15/01/2024");
    EXPECT_EQ(source_label(none, {}), "non indiquée");
    EXPECT_EQ(source_label(LineSource{"", true}, {}), "saisi par vous");
    // Once the line is the user's, the file it came from is no longer added, even when it is
    // known.
    EXPECT_EQ(source_label(LineSource{"modifié par vous, d'après : X", true}, {"a.csv", day}),
              "modifié par vous, d'après : X");
    // A typed line has no origin.
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    EXPECT_EQ(load_line_origin(db, id), LineOrigin{});
}

TEST_F(LineStore, OtherLinesOfABaseLine) {
    // The lines of a maker's sheet; only those are the base's other lines.
    auto published = [this](const char* dev, const char* film, const char* dil, const char* iso,
                            double temp, std::int64_t sec) {
        const std::int64_t id = add(dev, film, dil, iso, temp, sec);
        // add leaves the line marked as the user's, so the sheet must be set after it for the line
        // to count as published.
        set_line_source(db, id, {"Ilford, HP5 PLUS Technical Information", false});
        return id;
    };
    const std::int64_t base = published("Rodinal", "HP5+", "1+25", "400", 20, 540);
    // Half a thousandth of a degree off, this still counts as the base's temperature and must be
    // among the results.
    published("Rodinal", "HP5+", "1+50", "400", 20.0005, 1100);
    published("Rodinal", "HP5+", "1+100", "400", 20, 2000);
    published("Rodinal", "HP5+", "1+50", "800", 20, 1500); // other ISO
    published("Rodinal", "HP5+", "1+50", "400", 24, 800);  // other temperature
    published("Rodinal", "FP4", "1+50", "400", 20, 800);   // other film
    published("Xtol", "HP5+", "1+1", "400", 20, 800);      // other developer
    add("Rodinal", "HP5+", "1+200", "400", 20, 3000);      // typed by the user
    // The base itself is not listed. Of the seven remaining lines, two share its developer, film,
    // ISO and temperature and come from a sheet.
    auto others = other_lines(db, *load_line(db, base));
    ASSERT_EQ(others.size(), 2u);
    // 1+100 precedes 1+50 because the character 1 sorts before 5. The main list sorts dilutions by
    // water instead, so the two orders must not be mixed up.
    EXPECT_EQ(others[0].dilution, "1+100"); // text order
    EXPECT_EQ(others[1].dilution, "1+50");
}

TEST_F(LineStore, LineChooserCellsAndSelection) {
    add("Rodinal", "HP5+", "1+25", "400", 20.5, 540);
    // 3723 seconds is 1 h 2 min 3 s, chosen to bring out the form with hours.
    const std::int64_t fp4 = add("Rodinal", "FP4", "1+25", "125", 20, 3723);
    add("Xtol", "FP4", "Stock", "125", 20, 420);
    const std::int64_t rodinal = get_or_create_name_id(db, "developers", "Rodinal");

    LineChooser c = fill_line_chooser(db, rodinal, "", fp4);
    ASSERT_EQ(c.rows.size(), 2u);
    // selected is an index into rows, not a line id. FP4 sorts before HP5+, so it is at 0.
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(c.rows[0].id, fp4);
    EXPECT_EQ(c.rows[0].film, "FP4");
    EXPECT_EQ(c.rows[0].dilution, "1+25");
    EXPECT_EQ(c.rows[0].iso, "125");
    EXPECT_EQ(c.rows[0].temperature, "20 °C");
    EXPECT_EQ(c.rows[0].duration, "01:02:03");
    // Decimals take a comma, and a whole temperature shows none.
    EXPECT_EQ(c.rows[1].temperature, "20,5 °C");
    // Below one hour the hours are dropped: 540 seconds reads 09:00.
    EXPECT_EQ(c.rows[1].duration, "09:00");

    c = fill_line_chooser(db, rodinal, " hp ", fp4);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].film, "HP5+");
    // The chosen line still exists but the filter hides it, so no row is selected. -1 has to be
    // tested before it is used as an index.
    EXPECT_EQ(c.selected, -1);

    // Developer id 0 stands for no developer and gives an empty chooser, not the lines of every
    // developer.
    EXPECT_TRUE(fill_line_chooser(db, 0, "", fp4).rows.empty());
}

// A published line that the user changes in any way becomes the user's,
// naming the sheet it came from; a line the user types is the user's too.
TEST_F(LineStore, ChangesMarkALineAsTheUsers) {
    const LineSource sheet{"Kodak F-4017, p. 3", false};
    const LineSource mine{"modifié par vous, d'après : Kodak F-4017, p. 3", true};
    struct Case {
        const char* what;
        DevTimeLine change; // saved over the published line Rodinal / HP5+ / 1+25 / 400 / 20 / 9:00
        LineSource after;
    };
    const Case cases[] = {
        {"the same fields", {0, "Rodinal", "HP5+", "1+25", "400", 20, 540}, sheet},
        {"another time", {0, "Rodinal", "HP5+", "1+25", "400", 20, 560}, mine},
        {"another temperature", {0, "Rodinal", "HP5+", "1+25", "400", 21, 540}, mine},
        {"another dilution", {0, "Rodinal", "HP5+", "1+50", "400", 20, 540}, mine},
        {"another film", {0, "Rodinal", "HP5", "1+25", "400", 20, 540}, mine},
        {"another developer", {0, "Xtol", "HP5+", "1+25", "400", 20, 540}, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round ends with a line at 1+9. If it stayed, the next round's save to 1+9 would be
        // refused as a duplicate.
        db.execute("DELETE FROM dev_times");
        const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
        EXPECT_EQ(load_line_source(db, id), (LineSource{"", true})); // typed
        set_line_source(db, id, sheet);
        // The first case saves identical fields and must keep the sheet. Being saved is not a
        // change; a differing field is.
        ASSERT_EQ(save_line(db, id, c.change), id);
        EXPECT_EQ(load_line_source(db, id), c.after);
        // Changed again, the source does not grow a second prefix.
        ASSERT_EQ(save_line(db, id, DevTimeLine{0, "Rodinal", "HP5+", "1+9", "400", 20, 60}), id);
        // This holds for the first case too: its line was still the sheet's until the move to 1+9.
        EXPECT_EQ(load_line_source(db, id), mine);
    }

    db.execute("DELETE FROM dev_times");
    const std::int64_t id = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    set_line_source(db, id, sheet);
    // Writing the time already stored leaves the source alone, just as saving equal fields does.
    update_line_duration(db, id, 540);
    EXPECT_EQ(load_line_source(db, id), sheet);
    const std::int64_t copy = duplicate_line(db, id);
    // The copy has a dilution no sheet printed, so it is the user's, while the original keeps its
    // sheet.
    EXPECT_EQ(load_line_source(db, copy), mine);
    EXPECT_EQ(load_line_source(db, id), sheet);
    update_line_duration(db, id, 600);
    EXPECT_EQ(load_line_source(db, id), mine);
    // A line without a source that the user changes reads as typed.
    set_line_source(db, id, {});
    EXPECT_EQ(source_label(load_line_source(db, id)), "non indiquée");
    update_line_duration(db, id, 660);
    EXPECT_EQ(source_label(load_line_source(db, id)), "saisi par vous");
    // A row that does not exist reads as the default source, with no text and not the user's.
    EXPECT_EQ(load_line_source(db, id + 100), LineSource{});
}

TEST(LineSources, TextsShownAndWritten) {
    // Each case is followed through the four conversions: the text shown, the text written to a
    // file, the source read back from that text, and the source after a change by the user.
    struct Case {
        LineSource source;
        const char* label;
        const char* file;
        LineSource derived; // user_source
    };
    const Case cases[] = {
        {{"Ilford, HP5 PLUS", false},
         "Ilford, HP5 PLUS",
         "Ilford, HP5 PLUS",
         {"modifié par vous, d'après : Ilford, HP5 PLUS", true}},
        {{"", true}, "saisi par vous", "saisi par vous", {"", true}},
        {{"", false}, "non indiquée", "", {"", true}},
        {{"modifié par vous, d'après : X", true},
         "modifié par vous, d'après : X",
         "modifié par vous, d'après : X",
         {"modifié par vous, d'après : X", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(source_label(c.source), c.label);
        EXPECT_EQ(source_for_file(c.source), c.file);
        // The file holds only text, so the user's flag has to be recovered from the wording: the
        // phrase for typed lines or the prefix for changed ones. An unknown source is written as
        // empty, since its label would be read back as a sheet's name.
        EXPECT_EQ(source_from_file(c.file), c.source);
        // Deriving twice gives the same result as once: a text that already has the prefix is
        // returned unchanged.
        EXPECT_EQ(user_source(c.source), c.derived);
    }
    // Hand-edited files may vary in spaces and capitals, and the phrase must still be recognised.
    EXPECT_EQ(source_from_file("  Saisi par vous "), (LineSource{"", true}));
    EXPECT_EQ(source_from_file(" Kodak J-109 "), (LineSource{"Kodak J-109", false}));
}

TEST_F(LineStore, ListsCarryTheSources) {
    const std::int64_t a = add("Rodinal", "HP5+", "1+25", "400", 20, 540);
    const std::int64_t b = add("Rodinal", "FP4", "1+25", "125", 20, 480);
    set_line_source(db, b, {"Ilford FP4 PLUS", false});
    std::vector<LineSource> sources;
    // This overload fills sources in step with the lines, so equal indexes belong together.
    const auto lines = list_lines(db, "", sources);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(lines[0].id, b);
    EXPECT_EQ(sources[0], (LineSource{"Ilford FP4 PLUS", false}));
    EXPECT_EQ(sources[1], (LineSource{"", true}));
    // Both lines share one developer, so the query without a condition can only return that
    // developer's id.
    const LineChooser chooser =
        fill_line_chooser(db, db.query_int("SELECT id FROM developers"), "", a);
    ASSERT_EQ(chooser.rows.size(), 2u);
    EXPECT_EQ(chooser.rows[0].source, "Ilford FP4 PLUS");
    EXPECT_EQ(chooser.rows[1].source, "saisi par vous");
}

// A published line refers to its film and developer by id, so both names must exist before a line
// can be built.
struct PublishedLines : test::DbFixture {
    std::int64_t film = 0, developer = 0;
    // The base class must run first, because the lines after it already write to db.
    void SetUp() override {
        DbFixture::SetUp();
        film = get_or_create_name_id(db, "films", "HP5 Plus");
        developer = get_or_create_name_id(db, "developers", "Ilford ID-11");
    }
    // Everything but the time and the source is fixed, so each line built here has the same key.
    // An absent source means that the file says nothing about it, which is not the same as a
    // source with empty text.
    PublishedLine line(std::int64_t seconds, std::optional<LineSource> source) const {
        return {film, developer, "1+1", "400", 20, seconds, std::move(source), "ID-11.csv", 0};
    }
    // Names no particular row, so it fits only tests that keep at most one line in the table.
    std::int64_t stored_id() { return db.query_int("SELECT id FROM dev_times"); }
};

// What a file's line does to the line of the same key, by what is stored
// and what the file says of its source.
TEST_F(PublishedLines, TheKeysLineByItsOriginAndTheFilesSource) {
    const LineSource sheet{"Ilford, 2018", false};
    const LineSource mine{"modifié par vous, d'après : Ilford, 2018", true};
    const LineSource typed{"", true};
    struct Case {
        const char* what;
        std::optional<LineSource> stored; // at 9:00; nothing: no line yet
        std::int64_t seconds;
        std::optional<LineSource> file;
        PublishedWrite result;
        std::int64_t seconds_after;
        LineSource source_after;
    };
    // A line that is not the user's follows the file. A user's line is kept, unless the file
    // itself marks its line as the user's, as an export of their own does. When the file gives no
    // source, the old one survives only while the time is unchanged, since a sheet must not be
    // named for a time it did not print.
    const Case cases[] = {
        {"a new key", std::nullopt, 540, sheet, PublishedWrite::Added, 540, sheet},
        {"a new key from a file without sources",
         std::nullopt,
         540,
         std::nullopt,
         PublishedWrite::Added,
         540,
         {}},
        {"same time and source", sheet, 540, sheet, PublishedWrite::Unchanged, 540, sheet},
        {"another time", sheet, 570, sheet, PublishedWrite::Updated, 570, sheet},
        {"another source alone",
         sheet,
         540,
         LineSource{"Ilford, 2021", false},
         PublishedWrite::Updated,
         540,
         {"Ilford, 2021", false}},
        {"no source, same time: the old one stays", sheet, 540, std::nullopt,
         PublishedWrite::Unchanged, 540, sheet},
        {"no source, another time: the old one goes",
         sheet,
         570,
         std::nullopt,
         PublishedWrite::Updated,
         570,
         {}},
        {"the user's changed line", mine, 570, sheet, PublishedWrite::Kept, 540, mine},
        {"the user's typed line, no source", typed, 570, std::nullopt, PublishedWrite::Kept, 540,
         typed},
        {"the user's own export", mine, 570, typed, PublishedWrite::Updated, 570, typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execute("DELETE FROM dev_times");
        // Made anew for each case, and checked with ok() before any line goes through it.
        PublishedLineWriter writer(db);
        ASSERT_TRUE(writer.ok());
        if (c.stored) {
            // The starting state goes through the same function, which also shows that a line
            // marked as the user's is added when its key is free.
            ASSERT_EQ(upsert_published_line(writer, line(540, c.stored)), PublishedWrite::Added);
        }
        const std::int64_t before = stored_id();
        EXPECT_EQ(upsert_published_line(writer, line(c.seconds, c.file)), c.result);
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 1);
        if (c.stored) {
            EXPECT_EQ(stored_id(), before); // the same row, never a new one
        }
        EXPECT_EQ(load_line(db, stored_id())->duration_sec, c.seconds_after);
        EXPECT_EQ(load_line_source(db, stored_id()), c.source_after);
    }
}

// A rule of the base turns the line away; a base that cannot write fails it,
// and the caller then gives up the whole file.
TEST_F(PublishedLines, RefusedOrFailed) {
    // RAISE(ABORT) makes SQLite report a constraint error, which counts as the line being refused,
    // not the database failing. An import can skip such a line and go on.
    db.execute("CREATE TRIGGER no_bad BEFORE INSERT ON dev_times WHEN NEW.iso = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    PublishedLineWriter writer(db);
    PublishedLine bad = line(540, std::nullopt);
    // The one value that sets off the trigger; the line is otherwise like those of the test above.
    bad.iso = "bad";
    EXPECT_EQ(upsert_published_line(writer, bad), PublishedWrite::Refused);
    {
        test::FailingStatements failing;
        failing.attach(db);
        // Armed before the writer is built, so that the failure hits its construction. The writer
        // then reports it through ok(), and a call made with it regardless gives Failed.
        failing.arm(1);
        PublishedLineWriter broken(db);
        EXPECT_FALSE(broken.ok());
        EXPECT_EQ(upsert_published_line(broken, line(540, std::nullopt)), PublishedWrite::Failed);
    }
    // Neither path may leave a row behind.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), 0);
}

} // namespace
} // namespace tempiro
