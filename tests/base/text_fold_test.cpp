// Words compare the French way, without case or accents; the two readers
// that fold (step labels, file headers) differ only at the ends.
#include "base/text_fold.h"

#include <gtest/gtest.h>

#include "csv/dialect.h"
#include "timer/completion.h"

namespace tempiro {
namespace {

struct FoldCase {
    const char* text;
    const char* folded;
};

const FoldCase kFoldCases[] = {
    {"Révélateur", "revelateur"},
    {"ÉTÉ À L'ÎLE", "ete a l'ile"},
    {"éèêë àâä îï ôö ùûü ç", "eeee aaa ii oo uuu c"},
    {"ÉÈÊË ÀÂÄ ÎÏ ÔÖ ÙÛÜ Ç", "eeee aaa ii oo uuu c"},
    {"Blanchiment-Fixage", "blanchiment-fixage"},
    {"Durée (min)", "duree (min)"},
    // Outside the French accents: lower-cased only.
    {"Œuvre ÆSOPE", "œuvre æsope"},
    {"Ñandú Ångström", "ñandú ångstrom"}, // ö is in the list, ú ñ å are not
    {"Rinçage 🧪 ✓", "rincage 🧪 ✓"},
    {"12 °C ×0,86", "12 °c ×0,86"},
    {"", ""},
};

TEST(TextFold, FoldsCaseAndFrenchAccents) {
    for (const auto& c : kFoldCases)
        EXPECT_EQ(fold_text(c.text), c.folded) << c.text;
}

TEST(TextFold, KeepsBytesThatAreNotUtf8AndFoldsTheRest) {
    const FoldCase cases[] = {
        {"Fix\xE9", "fix\xE9"}, // Latin-1 é: not UTF-8, kept
        {"\xC3", "\xC3"},       // a lead byte cut at the end
        // A stray lead byte does not take the letter after it, and the
        // valid letters around it still fold.
        {"\xC3X \xC3\x89T\xC3\xA9", "\xC3x ete"},
        {"\xFF\xFE\xC3\x87"
         "A",
         "\xFF\xFE"
         "ca"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fold_text(c.text), c.folded) << c.text;
}

TEST(TextFold, LabelsAndHeadersFoldAlikeAndTrimTheirOwnWay) {
    for (const auto& c : kFoldCases) {
        const std::string padded = std::string("  ") + c.text + "  ";
        EXPECT_EQ(fold_label(padded), c.folded) << c.text;
        EXPECT_EQ(fold_header(padded), c.folded) << c.text;
    }
    // A label is trimmed of every blank; a header of spaces only, so a TAB
    // there keeps the column name from matching.
    EXPECT_EQ(fold_label("\tArrêt\n"), "arret");
    EXPECT_EQ(fold_header("\tArrêt"), "\tarret");
    EXPECT_EQ(fold_text("  Arrêt  "), "  arret  "); // the folder itself trims nothing
}

} // namespace
} // namespace tempiro
