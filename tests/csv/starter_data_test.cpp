// The starter data shipped in resources/csv.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "csv/reference_folder.h"
#include "csv/resources_import.h"
#include "csv/times_export.h"
#include "csv_fixture.h"
#include "knowledge/dev_time_store.h"
#include "knowledge/time_manager.h"
#include "storage/schema.h"
#include "support/admin_operation.h"

namespace tempiro::test {
namespace {

constexpr const char* kStarter = TEMPIRO_SOURCE_DIR "/resources/csv";

struct StarterData : CsvFixture {
    void SetUp() override {
        CsvFixture::SetUp();
        csv_arg = kStarter;
    }
    ResourceImportResult import(bool force = false, bool keep = true) {
        ResourceImportResult r;
        import_resources(db, clock, csv_location_of(csv_arg, places), force, keep, r);
        return r;
    }
};

// Every line as text, with its source and mark, to compare two tables.
std::multiset<std::string> every_line(Db& db) {
    std::multiset<std::string> out;
    Stmt s(db, "SELECT d.name, f.name, t.dilution, t.iso, t.temperature_c, t.duration_sec, "
               "t.source, t.user_modified FROM dev_times t JOIN developers d ON d.id = "
               "t.developer_id JOIN films f ON f.id = t.film_id");
    while (s.step()) {
        std::string line;
        for (int c = 0; c < 8; ++c)
            line += s.text(c) + "|";
        out.insert(line);
    }
    return out;
}

TEST_F(StarterData, ImportsWholeIntoAFreshDatabaseThenNothingMore) {
    ResourceImportResult first = import();
    ASSERT_TRUE(first.FolderExists);
    const ImportTally& t = first.Tally;
    EXPECT_EQ(t.Files, first.CsvCount);
    EXPECT_EQ(t.FilesFailed, 0);
    EXPECT_EQ(t.TimesIgnored, 0);
    EXPECT_EQ(t.TimesZero, 0);
    EXPECT_EQ(t.TimesUpdated + t.TimesUnchanged + t.TimesKept, 0); // no line given twice
    EXPECT_EQ(t.SeqUpdated + t.SeqUnchanged + t.SeqKept, 0);
    EXPECT_EQ(t.Errors, "");
    EXPECT_GT(t.TimesAdded, 1700);
    EXPECT_GT(t.SeqAdded, 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times"), t.TimesAdded);

    // Coefficients name only developers that have times: a misspelt name
    // would create a developer of its own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers d WHERE NOT EXISTS "
                    "(SELECT 1 FROM dev_times t WHERE t.developer_id = d.id)"),
              0);
    // Every step is readable and every sequence has steps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences s WHERE NOT EXISTS "
                    "(SELECT 1 FROM sequence_steps t WHERE t.sequence_id = s.id)"),
              0);
    // Every line names its sheet, none is the user's, and every one lies
    // where a bath can be: 1 s to 3 h, 10 to 45 °C.
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times WHERE source = '' OR user_modified <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times WHERE duration_sec < 1 OR duration_sec > "
                    "10800 OR temperature_c < 10 OR temperature_c > 45"),
              0);
    // One file per developer: no developer column, no line of another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM developers"), t.Files - 3); // Coefficients, Suites, Bains
    // The makers' rules of the baths, each with its document.
    EXPECT_GT(count("SELECT COUNT(*) FROM bath_rules"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bath_rules WHERE source = '' OR source LIKE '%http%' "
                    "OR source LIKE '%github%'"),
              0);
    // A source names a document, never the address of a copy.
    EXPECT_EQ(count("SELECT COUNT(*) FROM dev_times WHERE source LIKE '%http%' OR source LIKE "
                    "'%github%'"),
              0);

    const std::string before = dump_database(db);
    ResourceImportResult second = import();
    EXPECT_EQ(second.Tally.Files, 0);
    EXPECT_EQ(second.Unchanged, first.CsvCount);
    EXPECT_EQ(resources_summary(second, true), "");
    EXPECT_EQ(dump_database(db), before);
}

// Rows of the makers' tables, found with the sheet's time to the second:
// across makers and temperatures, push speeds, a two-speed cell, a range,
// a conflict between two sheets and the names made one.
TEST_F(StarterData, SpotRowsAsPrinted) {
    import();
    struct Row {
        const char *developer, *film, *dilution, *iso;
        double temperature;
        std::int64_t seconds;
        const char* source;
    };
    const Row rows[] = {
        {"Kodak T-MAX Developer", "Kodak Tri-X 400", "1+4", "3200", 24, 8 * 60 + 15,
         "Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 5"},
        {"Kodak T-MAX RS Developer", "Kodak T-MAX P3200", "stock", "25000", 27, 14 * 60 + 30,
         "Kodak F-4001, T-MAX P3200 Black & White Negative Film, mars 2018, p. 4"},
        {"Kodak XTOL", "Fuji Neopan 1600", "1+1", "400", 27, 3 * 60 + 45,
         "Kodak J-109, XTOL Developer, février 2018, tableau 1, p. 7"},
        {"Kodak XTOL", "Kodak T-MAX 100", "stock", "100", 21, 6 * 60 + 30,
         "Kodak F-4016, T-MAX 100 Film, février 2016, p. 3"},
        {"Kodak XTOL", "Kodak T-MAX 100", "stock", "200", 21, 6 * 60 + 30,
         "Kodak J-109, XTOL Developer, février 2018, tableau 1, p. 6 — EI imprimé « 100/200 »"},
        {"Kodak HC-110", "Ilford HP5 Plus", "A", "800", 20, 3 * 60 + 45,
         "Ilford, HP5 PLUS Technical Information, novembre 2018"},
        {"Ilford Ilfotec DD-X", "Ilford Delta 3200", "1+4", "12800", 24, 12 * 60,
         "Ilford, ILFOTEC DD-X Technical Information, août 2019"},
        // DD-X sheet 6:00, DELTA 400 sheet 5½: the film's own sheet.
        {"Ilford Ilfotec DD-X", "Ilford Delta 400", "1+4", "400", 24, 5 * 60 + 30,
         "Ilford, DELTA 400 PROFESSIONAL Technical Information, novembre 2018"},
        {"Ilford ID-11", "Ilford Ortho Plus", "1+1", "40", 20, 10 * 60 + 30,
         "Ilford, PERCEPTOL, ID-11 and MICROPHEN Film Developers Technical Information, juin "
         "2010"},
        {"Foma Fomadon LQN", "Foma Fomapan 100", "1+10", "100", 20, 7 * 60 + 30,
         "Foma, FOMAPAN 100 Classic, technical data sheet, mai 2022 (FOMA 05/22) — temps "
         "imprimé : de 7:00 à 8:00, milieu retenu"},
        {"Foma Fomadon LQN", "Foma Fomapan 100", "1+10", "100", 30, 2 * 60 + 30,
         "Foma, FOMAPAN 100 Classic, technical data sheet, mai 2022 (FOMA 05/22)"},
        {"Kodak XTOL", "Foma Fomapan 400", "", "400", 20, 7 * 60,
         "Foma, FOMAPAN 400 Action, technical data sheet, avril 2023 (FOMA 04/23) — dilution "
         "non imprimée"},
        {"Rollei RLS", "Rollei Retro 400S", "1+4", "100", 24, 18 * 60,
         "Rollei (Maco), RETRO 400S Data Sheet, R 210701 (2021)"},
        {"Moersch Finol", "Rollei Retro 400S", "2+100", "320", 20, 15 * 60,
         "Rollei (Maco), RETRO 400S Data Sheet, R 210701 (2021) — dilution imprimée « 1 + 1 + "
         "100 (A + B + eau) »"},
        {"Agfa Rodinal", "AgfaPhoto APX 400", "1+50", "320", 20, 21 * 60,
         "AgfaPhoto, APX 400 Product Information, octobre 2014, note « Recommended: EI "
         "320/26° » — révélateur imprimé « Adonal (Rodinal) »"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.developer) + " / " + r.film + " / " + r.dilution + " / " +
                     r.iso);
        const std::int64_t id =
            find_line_id(db, r.temperature, r.film, r.developer, r.dilution, r.iso);
        ASSERT_GT(id, 0);
        EXPECT_EQ(load_line(db, id)->duration_sec, r.seconds);
        EXPECT_EQ(load_line_source(db, id), (LineSource{r.source, false}));
    }
    // The spellings made one: no second name of the same developer or film.
    for (const char* other : {"Kodak Xtol", "Kodak T-Max Developer", "R09 / Rodinal", "HP5 Plus",
                              "Tri-X 400", "Fomapan 100 Classic"})
        EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM developers WHERE name = ?1 COLLATE BINARY) + "
                        "(SELECT COUNT(*) FROM films WHERE name = ?1 COLLATE BINARY)",
                        {other}),
                  0)
            << other;
}

// The database of an earlier version (lines without a source) takes the
// new starter set beside its own lines, which keep their times.
TEST_F(StarterData, AnEarlierDatabaseKeepsItsLinesBesideTheNewSet) {
    db.execute("INSERT INTO developers (name) VALUES ('Kodak D-76')");
    db.execute("INSERT INTO films (name) VALUES ('Tri-X 400')");
    db.execute("INSERT INTO dev_times (film_id, developer_id, dilution, iso, temperature_c, "
               "duration_sec) VALUES (1, 1, 'stock', '400', 20, 405)");
    const ResourceImportResult r = import();
    EXPECT_EQ(r.Tally.TimesIgnored + r.Tally.FilesFailed + r.Tally.TimesKept, 0);
    const std::int64_t old_line = find_line_id(db, 20, "Tri-X 400", "Kodak D-76", "stock", "400");
    EXPECT_EQ(load_line(db, old_line)->duration_sec, 405);
    EXPECT_EQ(source_label(load_line_source(db, old_line)), "non indiquée");
    EXPECT_GT(find_line_id(db, 20, "Kodak Tri-X 400", "Kodak D-76", "stock", "400"), 0);
}

// What the user typed or changed is written out as theirs and read back as
// theirs; every published source comes back word for word.
TEST_F(StarterData, ExportThenImportKeepsEverySourceAndMark) {
    import();
    const std::int64_t changed =
        find_line_id(db, 20, "Kodak Tri-X 400", "Kodak D-76", "stock", "400");
    update_line_duration(db, changed, 7 * 60);
    DevTimeLine typed{0, "Kodak D-76", "Mon film", "1+1", "200", 20, 600};
    ASSERT_GT(save_line(db, 0, typed), 0);
    const std::multiset<std::string> before = every_line(db);
    ASSERT_EQ(before.count("Kodak D-76|Kodak Tri-X 400|stock|400|20.0|420|modifié par vous, "
                           "d'après : Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. "
                           "3|1|"),
              1u);
    ASSERT_EQ(before.count("Kodak D-76|Mon film|1+1|200|20.0|600||1|"), 1u);

    struct Way {
        const char* name;
        bool (*write)(Db&, const std::string&);
    };
    const Way ways[] = {
        {"Revelateurs.csv",
         [](Db& db, const std::string& folder) {
             return write_times_file(db, folder + "/Revelateurs.csv").has_value();
         }},
        {"one file per developer",
         [](Db& db, const std::string& folder) {
             return write_times_per_developer(db, folder).has_value();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string folder = dir.file(std::string("out-") + way.name);
        g_mkdir(folder.c_str(), 0755);
        ASSERT_TRUE(way.write(db, folder));

        Db other;
        ASSERT_TRUE(open_database(other, dir.file(std::string("other-") + way.name + ".db")).ok);
        ImportTally tally;
        ASSERT_TRUE(import_typed_folder(other, folder, true, tally));
        EXPECT_EQ(tally.TimesIgnored + tally.FilesFailed, 0);
        EXPECT_EQ(every_line(other), before);
    }
}

// A line the user changed stays theirs through a changed resource file and
// "Réimporter ressources"; the other lines of the file follow it.
TEST_F(StarterData, AUserLineSurvivesAChangedFileAndTheReimport) {
    const std::string folder = dir.file("starter");
    g_mkdir(folder.c_str(), 0755);
    for (const auto& name : list_csv_files(kStarter))
        write_file(folder + "/" + name, read_file(std::string(kStarter) + "/" + name));
    csv_arg = folder;
    import();

    TimeManagerState st = open_time_manager(db);
    time_manager_set_filter(db, st, "Kodak D-76");
    const std::int64_t id = find_line_id(db, 20, "Kodak Tri-X 400", "Kodak D-76", "stock", "400");
    for (size_t i = 0; i < st.lines.size(); ++i)
        if (st.lines[i].id == id) time_manager_select(st, static_cast<int>(i));
    ASSERT_EQ(st.selected_id(), id);
    // The sheet, and the file it was read from on the day of the import.
    EXPECT_EQ(st.form_source.rfind("Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3 "
                                   "(fichier « Kodak D-76.csv », importé le ",
                                   0),
              0u)
        << st.form_source;
    st.form.duration = "7:10";
    ASSERT_TRUE(time_manager_modify(db, dialogs, st));
    const std::string mine =
        "modifié par vous, d'après : Kodak F-4017, TRI-X 320 and 400 Films, décembre 2016, p. 3";
    EXPECT_EQ(st.form_source, mine);
    EXPECT_EQ(st.sources[static_cast<size_t>(st.selected)], mine);

    // The maker revises the sheet: every line of the file changes time.
    std::string text = read_file(folder + "/Kodak D-76.csv");
    std::string revised;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Kodak Tri-X 400;", 0) == 0) line.replace(line.find(";400;") + 5, 0, "1");
        revised += line + "\n";
    }
    write_file(folder + "/Kodak D-76.csv", revised);
    ResourceImportResult r = import();
    EXPECT_EQ(r.Tally.Files, 1);
    EXPECT_EQ(r.Tally.TimesKept, 1);
    EXPECT_NE(tally_summary(r.Tally).find(", 1 conservé(s) (saisis ou modifiés par vous)."),
              std::string::npos)
        << tally_summary(r.Tally);
    EXPECT_GT(r.Tally.TimesUpdated, 0);
    EXPECT_EQ(load_line(db, id)->duration_sec, 7 * 60 + 10);
    EXPECT_EQ(load_line_source(db, id), (LineSource{mine, true}));
    // A neighbour that the user did not touch took the revised time.
    EXPECT_EQ(load_line(db, find_line_id(db, 20, "Kodak Tri-X 400", "Kodak D-76", "1+1", "400"))
                  ->duration_sec,
              19 * 60 + 45); // "19:45", the revised "9:45"

    dialogs.expect("Réimporter les ressources",
                   "Réimporte TOUS les fichiers .csv du dossier de ressources :\n" + folder +
                       "\n\nLes temps, suites et coefficients de même nom seront remis aux "
                       "valeurs des fichiers\n(vos corrections manuelles de ces lignes seront "
                       "écrasées), sauf les temps que vous avez\nsaisis ou modifiés, qui sont "
                       "conservés. Continuer ?",
                   Answer::Yes, Buttons::YesNo, Icon::Warning);
    dialogs.expect_any("Réimporter les ressources", Answer::Ok, Buttons::Ok, Icon::Information);
    EXPECT_TRUE(
        reimport_resources(admin_operation_of(*this, host), csv_location_of(csv_arg, places)));
    dialogs.verify_all_answered();
    EXPECT_EQ(load_line(db, id)->duration_sec, 7 * 60 + 10);
    EXPECT_EQ(load_line_source(db, id), (LineSource{mine, true}));
}

} // namespace
} // namespace tempiro::test
