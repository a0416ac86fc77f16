// The columns of the times files: the header names the import knows, the
// required ones, the order and form of each file the exports write, and the
// README's list of them.
#include "csv/times_columns.h"

#include <array>
#include <gtest/gtest.h>

#include "base/values.h"
#include "csv/times_export.h"
#include "support/temp_dir.h"

namespace tempiro {
namespace {

using Fields = std::vector<std::string>;

TEST(TimesColumns, HeaderRoles) {
    // Positions of developer, film, dilution, ISO, time, temperature.
    struct Case {
        Fields header;
        std::array<int, 6> cols;
    };
    const Case cases[] = {
        {{"Révélateur", "Film", "ISO", "Dilution", "Temps", "Température"}, {0, 1, 3, 2, 4, 5}},
        {{"Film", "Dilution", "ISO", "Temps", "Température"}, {-1, 0, 1, 2, 3, 4}},
        // A role the header does not name is absent, never taken by position.
        {{"Film", "Temps", "Température"}, {-1, 0, -1, -1, 1, 2}},
        {{"RÉVÉLATEUR", "FILM", "TIME", "TEMP"}, {0, 1, -1, -1, 2, 3}},
        {{"Developer", "Film name", "Dilution", "EI / ISO", "Time (min)", "Temperature"},
         {0, 1, 2, 3, 4, 5}},
        {{"revelateur", "Film", "Film"}, {0, 1, -1, -1, -1, -1}}, // the first, and a conflict
        {{"HP5+", "1+25", "400", "9", "20"}, {-1, -1, -1, -1, -1, -1}},
        // "Révélateur film": the developer rule comes first.
        {{"Révélateur film", "Temps"}, {0, -1, -1, -1, 1, -1}},
        // The exposure index a time is given for wins over the box speed.
        {{"Film", "ISO", "EI", "Temps", "Temp"}, {-1, 0, -1, 2, 3, 4}},
        {{"Film", "EI", "ISO", "Temps", "Temp"}, {-1, 0, -1, 1, 3, 4}},
        // A chart by film format: time columns per format, no time column.
        {{"Film", "Dilution", "ISO", "35mm", "120", "Temp"}, {-1, 0, 1, 2, -1, 5}},
        {{"Film", "Temps 135", "Temps 120", "Temps plan-film", "Température"},
         {-1, 0, -1, -1, -1, 4}},
        {{"Pellicule", "Dil.", "Sensibilité", "Durée (min)", "Celsius", "Dev"}, {5, 0, 1, 2, 3, 4}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TimesColumns got = find_times_columns(cases[i].header);
        const TimesRole roles[] = {TimesRole::Developer, TimesRole::Film, TimesRole::Dilution,
                                   TimesRole::Iso,       TimesRole::Time, TimesRole::Temperature};
        for (size_t r = 0; r < std::size(roles); ++r)
            EXPECT_EQ(got[roles[r]], cases[i].cols[r]) << i << " role " << r;
    }
}

TEST(TimesColumns, SourceColumn) {
    const std::pair<Fields, int> cases[] = {
        {{"Film", "Temps", "Température", "Source"}, 3},
        {{" SOURCE ", "Film"}, 0},
        {{"Film", "Sources", "Temps"}, -1}, // the name is matched whole
        {{"Film", "Temps"}, -1},
        {{"Source", "Film", "source"}, 0}, // the first, and a conflict
        {{"Film", "Source (web)", "Temps"}, 1},
    };
    for (const auto& [header, column] : cases)
        EXPECT_EQ(find_times_columns(header)[TimesRole::Source], column) << header[0];
}

// The names photographers put on their columns, French and English, and
// the units a header gives its column.
TEST(TimesColumns, HeaderNamesAndUnits) {
    struct Case {
        const char* field;
        TimesRole role;
        int time_unit = 60;
        bool fahrenheit = false;
    };
    using R = TimesRole;
    const Case cases[] = {
        {"Durée", R::Time},
        {"Durée (min)", R::Time},
        {"DUREE [min]", R::Time},
        {"Minutes", R::Time},
        {"Min", R::Time},
        {"Time", R::Time},
        {"Temps de développement", R::Time},
        {"Development time", R::Time},
        {"Temps (s)", R::Time, 1},
        {"Durée (secondes)", R::Time, 1},
        {"Secondes", R::Time, 1},
        {"EI", R::Iso},
        {"IE", R::Iso},
        {"ASA", R::Iso},
        {"ASA/ISO", R::Iso},
        {"Sensibilité", R::Iso},
        {"Indice", R::Iso},
        {"Indice de pose", R::Iso},
        {"Dil", R::Dilution},
        {"Dil.", R::Dilution},
        {"Dilution", R::Dilution},
        {"Dev", R::Developer},
        {"Developer", R::Developer},
        {"Révélateur", R::Developer},
        {"Pellicule", R::Film},
        {"Film", R::Film},
        {"Films", R::Film},
        {"Temp", R::Temperature},
        {"Temp.", R::Temperature},
        {"Température", R::Temperature},
        {"Celsius", R::Temperature},
        {"°C", R::Temperature},
        {"Temp (°C)", R::Temperature},
        {"Temp (°F)", R::Temperature, 60, true},
        {"Temperature °F", R::Temperature, 60, true},
        {"Fahrenheit", R::Temperature, 60, true},
        {"°F", R::Temperature, 60, true},
        {"35mm", R::None},
        {"120", R::None},
        {"Notes", R::None},
        {"", R::None},
    };
    for (const auto& c : cases) {
        int unit = 0;
        bool fahrenheit = false;
        EXPECT_EQ(times_header_role(c.field, &unit, &fahrenheit), c.role) << c.field;
        if (c.role == R::Time) {
            EXPECT_EQ(unit, c.time_unit) << c.field;
        }
        if (c.role == R::Temperature) {
            EXPECT_EQ(fahrenheit, c.fahrenheit) << c.field;
        }
    }
}

// A chart with one time column per film format: each column is found with
// its format, and the plan-film column is no film column.
TEST(TimesColumns, TimeColumnsByFormat) {
    struct Case {
        const char* field;
        const char* format; // "" when the header names no format
        int time_unit = 60;
    };
    const Case cases[] = {
        {"Temps 135", "135"},
        {"135", "135"},
        {"35mm", "135"},
        {"35 mm", "135"},
        {"Time 35mm", "135"},
        {"Petit format", "135"},
        {"Temps 120", "120"},
        {"120", "120"},
        {"Moyen format", "120"},
        {"220", "220"},
        {"120/220", "120/220"},
        {"Temps plan-film", "plan-film"},
        {"Plan film", "plan-film"},
        {"Sheet film", "plan-film"},
        {"4x5", "4x5"},
        {"Temps 4×5 (min)", "4x5"},
        {"8x10", "8x10"},
        {"Temps (135)", "135"},
        {"Durée 120 (s)", "120", 1},
        {"Temps", ""},
        {"Film", ""},
        {"Film 135", ""},
        {"Temps de développement", ""},
        {"Température 120", ""},
        {"ISO", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        int unit = 0;
        EXPECT_EQ(format_of_header(c.field, &unit), c.format) << c.field;
        if (*c.format) {
            EXPECT_EQ(unit, c.time_unit) << c.field;
        }
    }
    const TimesColumns chart = find_times_columns(
        {"Film", "Dilution", "ISO", "Temps 135", "Temps 120", "Temps plan-film", "Température"});
    EXPECT_EQ(chart[TimesRole::Film], 0);
    EXPECT_EQ(chart[TimesRole::Time], -1);
    ASSERT_EQ(chart.formats.size(), 3u);
    EXPECT_EQ(chart.formats[0].at, 3);
    EXPECT_EQ(chart.formats[2].format, "plan-film");
    EXPECT_EQ(chart.conflict, "");
    EXPECT_EQ(missing_required_column(chart), nullptr);
}

// Two columns for one role cannot both be read: the header says which.
TEST(TimesColumns, ConflictsAreNamed) {
    const std::pair<Fields, const char*> cases[] = {
        {{"Film", "Temps", "Durée", "Temp"}, "deux colonnes pour le temps (« Temps », « Durée »)"},
        {{"Film", "Pellicule", "Temps", "Temp"},
         "deux colonnes pour le film (« Film », « Pellicule »)"},
        {{"Révélateur", "Developer", "Film", "Temps", "Temp"},
         "deux colonnes pour le révélateur (« Révélateur », « Developer »)"},
        {{"Film", "Dilution", "Dil.", "Temps", "Temp"},
         "deux colonnes pour la dilution (« Dilution », « Dil. »)"},
        {{"Film", "ISO", "ASA", "Temps", "Temp"}, "deux colonnes pour l'ISO (« ISO », « ASA »)"},
        {{"Film", "Temps", "Temp", "Celsius"},
         "deux colonnes pour la température (« Temp », « Celsius »)"},
        {{"Film", "Temps", "Temp", "Source", "source"},
         "deux colonnes pour la source (« Source », « source »)"},
        {{"Film", "Temps 120", "120", "Temp"},
         "deux colonnes de temps pour le même format (« Temps 120 », « 120 »)"},
        {{"Film", "Temps", "135", "120", "Temp"},
         "une colonne de temps et des colonnes de temps par format (« Temps », « 135 », « 120 »)"},
        // An EI column is read over an ISO one, as it always was.
        {{"Film", "ISO", "EI", "Temps", "Temp"}, ""},
        {{"Film", "Temps", "Temp"}, ""},
    };
    for (const auto& [header, conflict] : cases)
        EXPECT_EQ(find_times_columns(header).conflict, conflict) << header[1];
}

TEST(TimesColumns, RequiredColumnsAndFileOrders) {
    TimesColumns c = find_times_columns({"Film", "Temps", "Température"});
    EXPECT_EQ(missing_required_column(c), nullptr);
    c[TimesRole::Time] = -1;
    ASSERT_NE(missing_required_column(c), nullptr);
    EXPECT_STREQ(missing_required_column(c)->missing, "du temps");
    c[TimesRole::Film] = -1;
    EXPECT_STREQ(missing_required_column(c)->missing, "du film"); // the first in the table

    EXPECT_EQ(times_file_header(TimesFile::AllTimes),
              "Révélateur;Film;ISO;Dilution;Temps;Température;Source");
    EXPECT_EQ(times_file_header(TimesFile::DeveloperFile),
              "Film;Dilution;ISO;Temps;Température;Source");
    // Every header the exports write is read back in its own role.
    for (const TimesColumn& column : kTimesColumns)
        EXPECT_EQ(times_header_role(column.header), column.role) << column.header;
    const TimesColumns p = positional_times_columns();
    EXPECT_EQ(p[TimesRole::Film], 0);
    EXPECT_EQ(p[TimesRole::Temperature], 4);
    EXPECT_EQ(p[TimesRole::Developer], -1);
    EXPECT_EQ(p[TimesRole::Source], -1);
}

// The README lists the columns of a times file; its table must say what this
// one does: the same columns in the same order, the names it says are read
// read as that column, the required ones, and the cells of its sample line
// as the exports write them.
std::vector<std::string> backticked(std::string_view cell) {
    std::vector<std::string> out;
    for (size_t open = cell.find('`'); open != std::string_view::npos;) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos) break;
        out.emplace_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return out;
}

std::vector<std::string> table_cells(std::string_view row) {
    std::vector<std::string> cells;
    size_t start = row.find('|') + 1;
    for (size_t bar; (bar = row.find('|', start)) != std::string_view::npos; start = bar + 1)
        cells.push_back(trim(row.substr(start, bar - start)));
    return cells;
}

TEST(TimesColumns, TheReadmeListsTheTable) {
    const std::string readme = test::read_file(std::string(TEMPIRO_SOURCE_DIR) + "/README.md");
    const std::string table_head =
        "| Column | Also read as | Required | In `Revelateurs.csv` | In a developer's file |";
    const size_t at = readme.find(table_head);
    ASSERT_NE(at, std::string::npos) << "README.md: no table of the times columns";
    std::vector<std::vector<std::string>> rows;
    size_t line = readme.find('\n', readme.find('\n', at) + 1) + 1; // past the |---| line
    while (line < readme.size() && readme[line] == '|') {
        const size_t end = readme.find('\n', line);
        rows.push_back(table_cells(std::string_view(readme).substr(line, end - line)));
        line = end + 1;
    }
    ASSERT_EQ(rows.size(), std::size(kTimesColumns));

    // The sample line of the README's last two columns.
    const DevTimeLine sample{0, "Kodak D-76", "Kodak Tri-X 400", "1+1", "400", 20.5, 585};
    const LineSource source{"Kodak F-4017; p. 3", false};
    const TimesFile files[] = {TimesFile::AllTimes, TimesFile::DeveloperFile};
    std::vector<std::string> written[2];
    for (int f = 0; f < 2; ++f)
        written[f] = times_file_cells(files[f], sample, source);

    for (size_t i = 0; i < rows.size(); ++i) {
        const TimesColumn& column = kTimesColumns[i];
        const std::vector<std::string>& row = rows[i];
        SCOPED_TRACE(std::string(column.header));
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[0], "`" + std::string(column.header) + "`");
        for (const std::string& name : backticked(row[1]))
            EXPECT_EQ(times_header_role(name), column.role) << name;
        EXPECT_EQ(row[2], column.required() ? "yes" : "no");
        for (int f = 0; f < 2; ++f) {
            const TimesPlace& place = column.place(files[f]);
            const std::string want =
                place.at < 0 ? "—" : "`" + written[f][static_cast<size_t>(place.at)] + "`";
            EXPECT_EQ(row[3 + static_cast<size_t>(f)], want);
        }
    }
    // The orders of the files, and of a file without header.
    std::string headerless;
    const TimesColumns p = positional_times_columns();
    for (int pos = 0;; ++pos) {
        const TimesColumn* found = nullptr;
        for (const TimesColumn& c : kTimesColumns)
            if (p[c.role] == pos) found = &c;
        if (!found) break;
        headerless += (pos ? ";" : "") + std::string(found->header);
    }
    for (const std::string& order : {times_file_header(TimesFile::AllTimes),
                                     times_file_header(TimesFile::DeveloperFile), headerless})
        EXPECT_NE(readme.find("`" + order + "`"), std::string::npos) << order;
}

} // namespace
} // namespace tempiro
