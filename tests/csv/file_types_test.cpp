#include "csv/file_types.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "csv/csv_folder.h"
#include "csv/file_fingerprint.h"
#include "csv_fixture.h"

namespace tempiro::test {
namespace {

// A temporary folder to put files in, without a database.
struct CsvFiles : ::testing::Test {
    TempDir dir;
    std::string csv = dir.path.substr(0, dir.path.size() - 1);
    std::string put(const std::string& name, const std::string& content) {
        const std::string path = csv + "/" + name;
        write_file(path, content);
        return path;
    }
};

TEST(FileType, FromTheHeaderLine) {
    const std::pair<const char*, FileType> cases[] = {
        {"Film;Temps\nHP5;7", FileTimes},
        {"Film;Dilution\nHP5;1+1", FileUnrecognised},
        {"Film;Dilution;ISO;Temps;Température", FileTimes},
        {"Révélateur;Film;ISO;Dilution;Temps;Température", FileTimes},
        {"Developer,Film", FileTimes},
        {"FILM\tTIME (min)", FileTimes},
        {" film ;Devil", FileTimes},
        {"Films;Temps", FileTimes}, // the times import reads "Films" as the film column
        {"Pellicule;Durée;Température", FileTimes},
        {"HP5+;1+25;400;9;20", FileTimes}, // no header: the first line is data
        {"Film", FileUnrecognised},
        {"Révélateur;Temp_pct_par_C;Rotatif", FileCoefficients},
        {"Suite;Ordre;Étape;Durée", FileSequences},
        {"Suite;Temp_pct_par_C;Film;Temps", FileSequences},
        {"temp_pct;Suite", FileSequences},
        {"Temp_pct_par_C;Film;Temps", FileCoefficients},
        {"Suites;Étape;Durée", FileUnrecognised},
        {"", FileUnrecognised},
        {"\n\nFilm;Temps", FileUnrecognised}, // only the first line is the header
        {"\"Suite\";x", FileSequences},
        {"\"Film\nname\";Temps\nFilm;Temps", FileUnrecognised}, // one header, across two lines
        {"Film;Temps\r\nSuite", FileTimes},
        // A spreadsheet's title rows above a times header.
        {"Mes temps;;;\r\n;;;\r\nFilm;Temps;Temp\r\nHP5;9;20", FileTimes},
        {"Titre\nNote\nFilm;Temps\n", FileUnrecognised}, // no temperature: no header
        {"\xEF\xBF\xBD\xEF\xBF\xBD;\x01\x02", FileUnrecognised},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(detect_file_type(text), type) << text;
}

TEST_F(CsvFiles, PeekReadsTheStartWhateverTheEncoding) {
    // "Suite;Étape" in UTF-16LE with its byte order mark.
    std::string utf16 = "\xFF\xFE";
    for (unsigned cp :
         {0x53u, 0x75u, 0x69u, 0x74u, 0x65u, 0x3Bu, 0xC9u, 0x74u, 0x61u, 0x70u, 0x65u})
        utf16 += std::string{static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};

    // A header longer than the peek, whose cut splits an "é": the start still
    // decodes as UTF-8 and the developer header is seen.
    const std::string start = "Film;Révélateur;";
    std::string long_header = start + std::string(1999 - start.size(), 'x') + "é;Temps\n";
    ASSERT_EQ(static_cast<unsigned char>(long_header[1999]), 0xC3);

    const std::pair<std::string, FileType> cases[] = {
        {std::string(kBom) + "Révélateur;Temp_pct_par_C\n", FileCoefficients},
        {"R\xE9v\xE9lateur;Film\n", FileTimes}, // Latin-1
        {utf16, FileSequences},
        {long_header, FileTimes},
        {"Film;" + std::string(3000, 'x') + ";Temps\n", FileUnrecognised}, // beyond the peek
        {"", FileUnrecognised},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(peek_file_type(put("f" + std::to_string(i) + ".csv", cases[i].first)),
                  cases[i].second)
            << i;
    EXPECT_EQ(peek_file_type(csv + "/missing.csv"), FileUnrecognised);
    EXPECT_EQ(peek_file_type(csv), FileUnrecognised); // a folder
    // A pipe is neither waited on nor listed.
    const std::string pipe = csv + "/pipe.csv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(peek_file_type(pipe), FileUnrecognised);
    EXPECT_EQ(file_fingerprint(pipe), "");
    const std::vector<std::string> listed = list_csv_files(csv);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "pipe.csv"), 0);
}

TEST(FileType, ImportPassesPutTimesFirstAndCoefficientsSecond) {
    EXPECT_EQ(import_pass(FileTimes), 0);
    EXPECT_EQ(import_pass(FileCoefficients), 1);
    EXPECT_EQ(import_pass(FileSequences), 2);
    EXPECT_EQ(import_pass(FileUnrecognised), 2);
    EXPECT_EQ(kImportPasses, 3);
}

} // namespace
} // namespace tempiro::test
