// Files written the way other programs write them (tests/fixtures/times):
// every line is either stored with exactly the right film, dilution, ISO,
// temperature and time, or refused and named with its line number. No
// line is ever stored with a wrong value.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "csv/times_import.h"
#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

struct Stored {
    const char* developer;
    const char* film;
    const char* dilution;
    const char* iso;
    double temperature;
    std::int64_t seconds;
};

struct Fixture {
    const char* file;
    std::vector<Stored> stored;              // every line of the table afterwards
    std::vector<std::int64_t> refused_lines; // the numbers of the lines named
    const char* failure = nullptr;           // the whole file refused, and why
};

std::string fixture_path(const char* name) {
    return std::string(TEMPIRO_SOURCE_DIR) + "/tests/fixtures/times/" + name;
}

// Exact to the thousandth, whatever the locale and the display format.
std::string millidegrees(double c) {
    return std::to_string(std::llround(c * 1000)) + " m°C";
}

std::string text_of(const DevTimeLine& l) {
    return l.developer + " | " + l.film + " | " + l.dilution + " | " + l.iso + " | " +
           millidegrees(l.temperature_c) + " | " + std::to_string(l.duration_sec);
}
std::string text_of(const Stored& s) {
    return std::string(s.developer) + " | " + s.film + " | " + s.dilution + " | " + s.iso + " | " +
           millidegrees(s.temperature) + " | " + std::to_string(s.seconds);
}

struct TimesFixtures : test::RunFixture {};

TEST_F(TimesFixtures, EveryLineRightOrNamed) {
    const Fixture fixtures[] = {
        {"Tableur Windows-1252.csv",
         {
             {"Tableur Windows-1252", "Adox CHS 100 II", "1+25", "100", 18, 3900},
             {"Tableur Windows-1252", "Fomapan 100", "1+25", "100", 20, 360},
             {"Tableur Windows-1252", "Ilford HP5+", "1+1", "400", 20, 450},
             {"Tableur Windows-1252", "Kodak T-Max 400", "1+4", "400", 20, 450},
             {"Tableur Windows-1252", "Rollei RPX 25", "1+50", "25", 20.5, 750},
         },
         {7, 8, 9}},
        {"Texte Unicode.csv",
         {
             {"Kodak Xtol", "Ilford HP5+", "1+1", "400", 20, 660},
             {"Kodak Xtol", "Kodak Tri-X 400", "stock", "400", 20, 405},
             {"Texte Unicode", "Fomapan 400", "1+1", "400", 21, 630},
         },
         {5}},
        {"Python csv.csv",
         {
             {"Rodinal", "APX \"100\"", "1+100", "100", 20, 3600},
             {"Rodinal", "Delta 400, 120", "1+25", "400", 20, 540},
             {"Rodinal", "Foma Retropan 320 Soft", "1+50", "320", 20, 750},
         },
         {5, 6}},
        {"sqlite3 csv.csv",
         {
             {"sqlite3 csv", "Delta 3200", "1+4", "3200", 20, 570},
             {"sqlite3 csv", "HP5 Plus", "1+9", "400", 20, 390},
         },
         {4, 5}},
        {"En-têtes français.csv",
         {
             {"En-têtes français", "Ilford FP4+", "1+31", "125", 20, 450},
             {"En-têtes français", "Ilford HP5+", "1+31", "400", 20.5, 450},
             {"En-têtes français", "Ilford XP2", "C-41", "400", 38, 195},
             {"En-têtes français", "Kodak Portra 400", "C-41", "400", 37.8, 195},
         },
         {6}},
        {"Colonne EI.csv",
         {
             {"Colonne EI", "Kodak Tri-X 400", "stock", "1600", 20, 600},
             {"Colonne EI", "Kodak Tri-X 400", "stock", "400", 20, 405},
             {"Colonne EI", "Kodak Tri-X 400", "stock", "800", 20, 480},
         },
         {5}},
        {"Fahrenheit.csv",
         {
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 20, 420},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 23.9, 360},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 24, 300},
             {"Fahrenheit", "Kodak T-Max 400", "1+4", "400", 30, 270},
         },
         {5}},
        {"Formats 35mm et 120.csv",
         {},
         {},
         "colonne du temps introuvable dans l'en-tête (Film, Dilution, ISO, 35mm, 120, Temp) : "
         "aucune ligne n'est lue par position quand la première ligne est un en-tête"},
        {"Sans en-tête.csv",
         {
             {"Sans en-tête", "Ilford FP4+", "1+4", "125", 20, 240},
             {"Sans en-tête", "Ilford HP5+", "1+4", "400", 20, 300},
         },
         {}},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        db.execute("DELETE FROM dev_times");
        const std::string path = fixture_path(f.file);
        std::string stem = f.file;
        stem.erase(stem.rfind('.'));
        TimesImportCounts counts;
        const bool ok = import_times_file(db, path, stem, counts);
        EXPECT_EQ(ok, f.failure == nullptr);
        if (f.failure) {
            EXPECT_EQ(counts.failure, f.failure);
        }

        std::vector<std::string> got, want;
        for (const DevTimeLine& l : list_lines(db, ""))
            got.push_back(text_of(l));
        for (const Stored& s : f.stored)
            want.push_back(text_of(s));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);

        std::vector<std::int64_t> named;
        for (const RefusedLine& r : counts.refused) {
            named.push_back(r.line);
            EXPECT_FALSE(r.reason.empty());
            EXPECT_FALSE(r.text.empty());
        }
        EXPECT_EQ(named, f.refused_lines);
        // The counts match the table: nothing counted twice, nothing lost.
        EXPECT_EQ(counts.imported, static_cast<std::int64_t>(f.stored.size()));
        EXPECT_EQ(counts.ignored + counts.zero_time + counts.duplicates,
                  static_cast<std::int64_t>(f.refused_lines.size()));
    }
}

// Imported again, every fixture changes nothing and reports nothing new.
TEST_F(TimesFixtures, ASecondImportChangesNothing) {
    for (const char* name :
         {"Tableur Windows-1252.csv", "Texte Unicode.csv", "Python csv.csv", "sqlite3 csv.csv",
          "En-têtes français.csv", "Colonne EI.csv", "Fahrenheit.csv", "Sans en-tête.csv"}) {
        SCOPED_TRACE(name);
        TimesImportCounts first, second;
        ASSERT_TRUE(import_times_file(db, fixture_path(name), "Défaut", first));
        const std::int64_t rows = db.query_int("SELECT COUNT(*) FROM dev_times");
        ASSERT_TRUE(import_times_file(db, fixture_path(name), "Défaut", second));
        EXPECT_EQ(second.added + second.updated, 0);
        EXPECT_EQ(second.unchanged, first.imported);
        EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM dev_times"), rows);
    }
}

} // namespace
} // namespace tempiro
