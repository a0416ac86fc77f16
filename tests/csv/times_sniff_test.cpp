// What the first line of a times file decides for the whole file.
#include "csv/times_sniff.h"

#include <gtest/gtest.h>

#include "csv/times_rows.h"

namespace tempiro {
namespace {

TEST(TimesSniff, FirstLineDecides) {
    struct Case {
        const char* text;
        bool blank;
        char separator;
        bool headerless;
        const char* first_data; // the first line read as data, and its number
        std::int64_t first_number;
        const char* failure;
    };
    const Case cases[] = {
        {"", true, ',', false, nullptr, 0, ""},
        {" \n\n", true, ',', false, nullptr, 0, ""},
        {"Film;Temps;Temp\nHP5;9;20", false, ';', false, "HP5;9;20", 2, ""},
        {"Film\tTemps\tTemp\n\nHP5\t9\t20\n", false, '\t', false, "HP5\t9\t20", 3, ""},
        // No header: the first line is data, with its own number.
        {"\n\nHP5+;1+25;400;9;20\nFP4;1+25;125;8;20", false, ';', true, "HP5+;1+25;400;9;20", 3,
         ""},
        {"Film;Temps;Temp\n", false, ';', false, nullptr, 0, ""},
        // Two of each: the semicolon does not outnumber the commas.
        {"Film;Dilution,ISO;Temps,Temp\n", false, ',', false, nullptr, 0,
         "colonne du temps introuvable dans l'en-tête (Film;Dilution, ISO;Temps, Temp) : aucune "
         "ligne n'est lue par position quand la première ligne est un en-tête"},
        {"Film;;Temps\nHP5;;9", false, ';', false, "HP5;;9", 2,
         "colonne de la température introuvable dans l'en-tête (Film, (vide), Temps) : aucune "
         "ligne n'est lue par position quand la première ligne est un en-tête"},
        // A spreadsheet's title and note rows above the header, each with
        // its own separators.
        {"Mes temps;;;\nNote, cuve Paterson\n;;;\nFilm;Temps;Temp\nHP5;9;20", false, ';', false,
         "HP5;9;20", 5, ""},
        // Two columns for one role: refused, named.
        {"Film;Temps;Durée;Temp\nHP5;9;8;20", false, ';', false, "HP5;9;8;20", 2,
         "deux colonnes pour le temps (« Temps », « Durée ») : le fichier n'est pas lu, pour ne "
         "pas prendre l'une pour l'autre"},
        // The header is looked for in the first lines only.
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nFilm;Temps;Temp\nHP5;9;20", false, ',', false, "b", 2,
         "colonne du film introuvable dans l'en-tête (a) : aucune ligne n'est lue par position "
         "quand la première ligne est un en-tête"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TimesLayout layout = sniff_times_text(c.text);
        EXPECT_EQ(layout.blank, c.blank);
        if (c.blank) continue;
        EXPECT_EQ(layout.separator, c.separator);
        EXPECT_EQ(layout.headerless, c.headerless);
        EXPECT_EQ(layout.failure, c.failure);
        TimesLines lines(c.text, layout.data_start, layout.data_line);
        std::string_view line;
        ASSERT_EQ(lines.next(line), c.first_data != nullptr);
        if (c.first_data) {
            EXPECT_EQ(line, c.first_data);
            EXPECT_EQ(lines.number(), c.first_number);
        }
    }
}

} // namespace
} // namespace tempiro
