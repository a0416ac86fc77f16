/*
 * Feeds short CSV texts to the sequence import and compares the stored steps, the counters and the
 * messages with what is expected. Steps are turned into one line of text by steps_text, so a whole
 * list is checked at once and a failure shows both sides. The fixture's tally is passed to each
 * import, and tests that count a second import on its own reset it first. The last test closes the
 * loop by importing what the writer produced.
 */
#include "csv/sequence_files.h"

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "csv_fixture.h"
#include "scenarios/sequence_pool.h"
#include "storage/sequences.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

const AgitationPlan kNone{};
// Continuous agitation carries no seconds: the mode says it all.
const AgitationPlan kContinuous = AgitationPlan::make(Continuous, 0, 0, 0, 0);
// The numbers are the opening seconds, the period, the length of each agitation and the middle
// one: 60 s at the start, then 10 s every 60 s.
const AgitationPlan kRegular = AgitationPlan::make(Scheduled, 60, 60, 10, 0);

// Has no process column, so a file built on it says nothing about a sequence's mark.
const char* const kHeader = "Suite;Ordre;Étape;Durée;Agitation;Début;Toutes;Pendant;Milieu\n";

// Writes the mode's stored number first: 0 for none, 1 for continuous, 2 for scheduled. kRegular
// becomes 2/60/60/10/0.
std::string plan_text(const AgitationPlan& p) {
    return std::to_string(stored_number(p.Mode)) + "/" + std::to_string(p.InitSec) + "/" +
           std::to_string(p.EverySec) + "/" + std::to_string(p.DurSec) + "/" +
           std::to_string(p.MidSec);
}

// "label 30 1/0/0/0/0, ..." for comparing whole step lists.
std::string steps_text(const std::vector<StepDef>& steps) {
    std::string out;
    for (const auto& s : steps)
        out += (out.empty() ? "" : ", ") + s.Label + " " + std::to_string(s.DurationSec) + " " +
               plan_text(s.Agit);
    return out;
}

struct SequenceFile : CsvFixture {
    ImportTally tally;
    // keep is on by default, which protects sequences the user has changed.
    void import(const std::string& text, bool keep = true) {
        import_sequences_text(db, text, keep, tally);
    }
    // 1 for a sequence the user created or changed, 0 for one that holds a file's values.
    std::int64_t user_modified(const std::string& name) {
        return count("SELECT user_modified FROM sequences WHERE name = ?", {name});
    }
};

// A schedule survives only if something would really be agitated. The opening and middle seconds
// each suffice alone, but the period and the length need each other. An empty, unknown or negative
// word for the mode gives no agitation whatever the seconds say.
TEST(AgitationWords, Table) {
    struct Case {
        const char* kind;
        const char* init;
        const char* every;
        const char* dur;
        const char* mid;
        AgitationPlan plan;
    };
    // Blanks and case around the mode are ignored, accented letters included, and seconds may
    // carry their unit, as in 60 s. A negative number counts as 0 for its own field only: -30 is
    // dropped while the 60 and 10 next to it stay.
    const Case cases[] = {
        {"Continue", "", "", "", "", kContinuous},
        {" CONTINU ", "30", "60", "10", "5", kContinuous}, // seconds dropped
        {"continuous", "", "", "", "", kContinuous},
        {"Programmée", "60", "60", "10", "", kRegular},
        {"PROGRAMMÉE", "60 s", "60", "10", "", kRegular},
        {"programme", "", "60", "10", "", AgitationPlan::make(Scheduled, 0, 60, 10, 0)},
        {"Planifiée", "30", "", "", "", AgitationPlan::make(Scheduled, 30, 0, 0, 0)},
        {"scheduled", "", "", "", "10", AgitationPlan::make(Scheduled, 0, 0, 0, 10)},
        {"Programmée", "", "", "", "", kNone},           // nothing to agitate
        {"Programmée", "", "60", "", "", kNone},         // a period without a length
        {"Programmée", "", "", "10", "", kNone},         // a length without a period
        {"Programmée", "-30", "-60", "10", "-5", kNone}, // negative seconds mean nothing
        {"Programmée", "-30", "60", "10", "", AgitationPlan::make(Scheduled, 0, 60, 10, 0)},
        {"Aucune", "60", "60", "10", "", kNone},
        {"", "60", "60", "10", "", kNone},
        {"rotation", "", "", "", "", kNone},
    };
    for (const auto& c : cases) {
        const AgitationPlan got = read_agitation_words(c.kind, c.init, c.every, c.dur, c.mid);
        // Comparing texts prints both plans on failure; the words added after it tell which row of
        // the table was at fault.
        EXPECT_EQ(plan_text(got), plan_text(c.plan))
            << c.kind << " " << c.init << "/" << c.every << "/" << c.dur << "/" << c.mid;
    }
}

// Rows are gathered by name without regard to case, even with another sequence between them: the
// first and third lines form one sequence of two steps. 0:30 is 30 s, and a bare 5 is 5 minutes,
// 300 s.
TEST_F(SequenceFile, NamesDifferingInCaseFormOneSequence) {
    import(std::string(kHeader) + "Arrêt;;Bain d'arrêt;0:30;Continue;;;;\n"
                                  "Autre;;Lavage;10;Aucune;;;;\n"
                                  "arrêt;;Fixateur;5;Programmée;60;60;10;\n");
    EXPECT_EQ(brief(tally), "SeqAdded=2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences"), 2);
    EXPECT_EQ(steps_text(steps_of("Arrêt")),
              "Bain d'arrêt 30 1/0/0/0/0, Fixateur 300 2/60/60/10/0");
    // An import is not a user's change, so a later file may still update the sequence.
    EXPECT_EQ(user_modified("Arrêt"), 0);
    EXPECT_EQ(steps_text(steps_of("Autre")), "Lavage 600 0/0/0/0/0"); // a bare 10 is minutes
}

TEST_F(SequenceFile, ANameComingBackAfterOthersIsTheSameSequence) {
    // Blanks around a name, a form feed among them, are not part of it.
    import("Suite;Ordre;Étape;Durée\n"
           "Fix;1;Arrêt;1\n"
           "Lavage;1;Eau;10\n"
           "\fFIX ;2;Fixateur;5\n"
           "Lavage;2;Mouillant;1\n");
    EXPECT_EQ(brief(tally), "SeqAdded=2");
    EXPECT_EQ(tally.Errors, "");
    // The second step was found three lines further down, under another case and behind a form
    // feed.
    EXPECT_EQ(steps_text(steps_of("Fix")), "Arrêt 60 0/0/0/0/0, Fixateur 300 0/0/0/0/0");
    EXPECT_EQ(steps_text(steps_of("Lavage")), "Eau 600 0/0/0/0/0, Mouillant 60 0/0/0/0/0");
}

// The s suffix applies to the joined literals as a whole and keeps their full length; as a plain C
// string the text would end at the first NUL.
TEST_F(SequenceFile, ANameHoldingANulByteIsRefused) {
    // Names that only differ after a NUL byte would be one name to SQLite's
    // case-blind comparison and to the windows.
    using namespace std::string_literals;
    import("Suite;Ordre;Étape;Durée\n"
           "S\0a;1;Arrêt;1\n"s
           "T;1;Eau;10\n"
           "S\0b;1;Fixateur;5\n"s
           "\0;1;Rien;5\n"s);
    // Each refused line is named by its number in the file, and the good line between them is
    // still imported. The last one has a name made of the NUL byte alone.
    EXPECT_EQ(tally.Errors, "Suites : ligne 2 ignorée (caractère nul (U+0000) dans la ligne).\n"
                            "Suites : ligne 4 ignorée (caractère nul (U+0000) dans la ligne).\n"
                            "Suites : ligne 5 ignorée (caractère nul (U+0000) dans la ligne).\n");
    EXPECT_EQ(brief(tally), "SeqAdded=1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences"), 1);
    EXPECT_EQ(steps_text(steps_of("T")), "Eau 600 0/0/0/0/0");
}

TEST_F(SequenceFile, OrderKeysSortStablyAndBlankKeysUseTheRowCount) {
    import("Suite;Ordre;Étape;Durée\n"
           "S;2;premier;1\n"
           "S;1;deuxième;1\n"
           "S;1;troisième;1\n");
    // The keys are 2, 1, 1: the two rows with key 1 come first and keep their file order.
    EXPECT_EQ(steps_text(steps_of("S")),
              "deuxième 60 0/0/0/0/0, troisième 60 0/0/0/0/0, premier 60 0/0/0/0/0");

    // An empty order field takes the row's number among the kept rows.
    import("Suite;Ordre;Étape;Durée\n"
           "T;;a;1\n"
           "T;;b;1\n"
           "T;1;c;1\n"
           "T; ;d;1\n");
    // The keys become 1, 2, 1, 4: a takes its row number 1 and stays ahead of c, whose 1 is
    // written out, then come b with 2 and d with 4. A field holding one blank counts as empty.
    EXPECT_EQ(steps_text(steps_of("T")),
              "a 60 0/0/0/0/0, c 60 0/0/0/0/0, b 60 0/0/0/0/0, d 60 0/0/0/0/0");

    // Without an order column the file order stands.
    import("Suite;Étape;Durée\nU;z;1\nU;y;1\n");
    EXPECT_EQ(steps_text(steps_of("U")), "z 60 0/0/0/0/0, y 60 0/0/0/0/0");
}

TEST_F(SequenceFile, ScheduledWithOnlyTheMidPoint) {
    import(std::string(kHeader) + "P;1;Vide;5;Programmée;;;;\n"
                                  "P;2;Milieu;5;Programmée;;;;10\n");
    // Without any seconds the scheduled mode is stored as none, 0; the middle seconds alone are
    // enough to keep it at 2.
    EXPECT_EQ(steps_text(steps_of("P")), "Vide 300 0/0/0/0/0, Milieu 300 2/0/0/0/10");
}

TEST_F(SequenceFile, RejectedLinesAreNumberedAndTheRestImported) {
    import(std::string(kHeader) + "S;1;Arrêt;0:30;;;;;\n"
                                  "\n"
                                  ";2;Sans nom;1;;;;;\n"
                                  "S;3;;1;;;;;\n"
                                  "S;4;Zéro;0;;;;;\n"
                                  "S;5;Illisible;abc;;;;;\n"
                                  ";;;;;;;;\n"
                                  "S;6;Fixateur;5:00;;;;;\n");
    EXPECT_EQ(tally.Errors, "Suites : ligne 4 ignorée (nom, étape ou durée illisible).\n"
                            "Suites : ligne 5 ignorée (nom, étape ou durée illisible).\n"
                            "Suites : ligne 6 ignorée (nom, étape ou durée illisible).\n"
                            "Suites : ligne 7 ignorée (nom, étape ou durée illisible).\n");
    EXPECT_EQ(brief(tally), "SeqAdded=1");
    // Order keys need not follow on: 1 and 6 simply sort.
    EXPECT_EQ(steps_text(steps_of("S")), "Arrêt 30 0/0/0/0/0, Fixateur 300 0/0/0/0/0");
}

TEST_F(SequenceFile, DurationForms) {
    import("Suite;Étape;Durée\n"
           "D;longue;90:00\n"
           "D;minutes;10\n"
           "D;secondes;45 s\n"
           "D;décimale;1,5\n");
    // Minutes may go beyond 59, so 90:00 is 5400 s. A bare number is in minutes, with a decimal
    // comma allowed: 1,5 gives 90 s.
    EXPECT_EQ(steps_text(steps_of("D")), "longue 5400 0/0/0/0/0, minutes 600 0/0/0/0/0, "
                                         "secondes 45 0/0/0/0/0, décimale 90 0/0/0/0/0");
    // A step lasts at most 24 h; what is not a duration as a whole is refused.
    tally = {};
    import("Suite;Étape;Durée\n"
           "E;jour;24:00:00\n"
           "E;trop;24:00:01\n"
           "E;illisible;25:99\n"
           "E;apostrophe;7’30\n");
    // The limit itself is accepted: 24:00:00 is 86400 s, one second more is refused. The
    // typographic apostrophe separates minutes from seconds, so 7’30 is 450 s.
    EXPECT_EQ(steps_text(steps_of("E")), "jour 86400 0/0/0/0/0, apostrophe 450 0/0/0/0/0");
    EXPECT_EQ(tally.Errors, "Suites : ligne 3 ignorée (nom, étape ou durée illisible).\n"
                            "Suites : ligne 4 ignorée (nom, étape ou durée illisible).\n");
}

TEST_F(SequenceFile, EnglishHeadersCommasAndQuotedLabels) {
    import("sequence name,Suite,Step,Duration,Agitation,Initial,Every,For,Mid\r\n"
           "x,C-41,\"Dév. couleur, 38 °C\",3:15,Scheduled,30,30,5,\r\n"
           "x,C-41,\"Rinçage\r\nfinal\",3:15,Continuous,,,,\r\n");
    // The name comes from the Suite column; the first column's header is not one the import knows,
    // so its x is ignored. Quotes protect the comma in the first label and the line break in the
    // second, which is stored as a plain line feed although the file has CR LF.
    EXPECT_EQ(steps_text(steps_of("C-41")),
              "Dév. couleur, 38 °C 195 2/30/30/5/0, Rinçage\nfinal 195 1/0/0/0/0");
}

TEST_F(SequenceFile, RequiredColumns) {
    // Each text is short of one column: the name, the step, the duration, then the name again,
    // because Suites is not accepted for Suite.
    const char* const texts[] = {"Suite;Durée\nS;1\n", "Étape;Durée\nA;1\n", "Suite;Étape\nS;A\n",
                                 "Suites;Étape;Durée\nS;A;1\n"};
    for (const char* text : texts) {
        tally = {};
        import(text);
        EXPECT_EQ(brief(tally), "FilesFailed=1") << text;
        // The message is the same whichever column is absent, and the whole file fails instead of
        // its lines one by one.
        EXPECT_EQ(tally.Errors, "Suites : colonnes Suite, Étape et Durée obligatoires.\n") << text;
    }
    // The rows themselves were well formed, so this shows that nothing is stored before the header
    // is accepted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences"), 0);
}

TEST_F(SequenceFile, ExistingSequencesUnchangedKeptOrRewritten) {
    // The three sequences cover the cases of the import: the user's and different from the file,
    // the user's but identical, and imported earlier but different.
    const std::vector<StepDef> mine{{"Arrêt", 30, KindOther, kContinuous}};
    const std::vector<StepDef> same{{"Fixateur", 300, KindOther, kRegular}};
    const std::vector<StepDef> theirs{{"Lavage", 600, KindOther, kNone}};
    ASSERT_GT(create_sequence(db, "Mine", mine, true), 0);      // the user's
    ASSERT_GT(create_sequence(db, "Same", same, true), 0);      // the user's, as in the file
    ASSERT_GT(create_sequence(db, "Theirs", theirs, false), 0); // an earlier import
    const std::string file = std::string(kHeader) + "mine;1;Arrêt;1;Continue;;;;\n"
                                                    "Same;1;Fixateur;5;Programmée;60;60;10;\n"
                                                    "Theirs;1;Lavage;5;Aucune;;;;\n";
    import(file, true);
    // The steps are compared before the user's mark matters: Same equals the file and is
    // unchanged, Mine differs and is kept, and Theirs differs without being the user's and is
    // updated.
    EXPECT_EQ(brief(tally), "SeqUpdated=1 SeqUnchanged=1 SeqKept=1");
    // The message spells the name as the file does, not as the database does.
    EXPECT_EQ(tally.Errors, "Suite « mine » conservée : modifiée dans l'application.\n");
    EXPECT_EQ(steps_text(steps_of("Mine")), "Arrêt 30 1/0/0/0/0");
    EXPECT_EQ(user_modified("Same"), 1); // unchanged: the flag is not touched
    EXPECT_EQ(steps_text(steps_of("Theirs")), "Lavage 300 0/0/0/0/0");

    tally = {};
    import(file, false);
    // With keep off Mine is rewritten too. Theirs now counts as unchanged because the first import
    // already gave it the file's 5 minutes.
    EXPECT_EQ(brief(tally), "SeqUpdated=1 SeqUnchanged=2");
    EXPECT_EQ(steps_text(steps_of("Mine")), "Arrêt 60 1/0/0/0/0");
    // Taking the file's steps also removes the user's mark.
    EXPECT_EQ(user_modified("Mine"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sequences"), 3); // merged by name, nothing added
}

TEST_F(SequenceFile, ExactNameWinsWhenCaseAloneTellsTwoApart) {
    const std::vector<StepDef> a{{"A", 60, KindOther, kNone}};
    // Two names that differ in case alone can exist side by side when created directly; the import
    // never makes such a pair itself.
    ASSERT_GT(create_sequence(db, "fix", a, false), 0);
    ASSERT_GT(create_sequence(db, "Fix", a, false), 0);
    import("Suite;Étape;Durée\nFix;B;2\n");
    // B at 2 minutes replaces the step of the exact match, and its near namesake keeps its own.
    // Picking either one without regard to case could overwrite the wrong sequence.
    EXPECT_EQ(steps_text(steps_of("Fix")), "B 120 0/0/0/0/0");
    EXPECT_EQ(steps_text(steps_of("fix")), "A 60 0/0/0/0/0");
}

TEST_F(SequenceFile, LabelCaseCountsInTheComparison) {
    ASSERT_GT(create_sequence(db, "S", {{"fixateur", 300, KindOther, kNone}}, false), 0);
    const std::int64_t id = sequence_id("S");
    // The first call is the match; those after it each change one thing: the label's case, one
    // second, the agitation, and finally the list itself, where having no steps is not equal to
    // having one.
    EXPECT_TRUE(same_sequence_steps(db, id, {{"fixateur", 300, KindOther, kNone}}));
    EXPECT_FALSE(same_sequence_steps(db, id, {{"Fixateur", 300, KindOther, kNone}}));
    EXPECT_FALSE(same_sequence_steps(db, id, {{"fixateur", 301, KindOther, kNone}}));
    EXPECT_FALSE(same_sequence_steps(db, id, {{"fixateur", 300, KindOther, kContinuous}}));
    EXPECT_FALSE(same_sequence_steps(db, id, {}));
}

// A process column that is present decides the mark, even with blank fields; a file without that
// column leaves the mark as it was.
TEST_F(SequenceFile, TheProcessMarkFollowsTheFileAndAnOlderFileLeavesItAlone) {
    auto mark = [&](const char* name) {
        return count("SELECT proc_kind FROM sequences WHERE name = ?", {name});
    };
    // Any line of a sequence may carry the mark; 1, oui, yes or x.
    import("Suite;Étape;Durée;Procédé\n"
           "C-41;Révélateur C-41;3:15;1\n"
           "C-41;Blanchiment;6:30;\n"
           "E-6;Premier révélateur;6;\n"
           "E-6;Inversion;2;oui\n"
           "Fix;Fixateur;5;0\n"
           "Wash;Lavage;10;non\n");
    EXPECT_EQ(brief(tally), "SeqAdded=4");
    EXPECT_EQ(mark("C-41"), 1);
    // The mark stands on the second line only, and it holds for the whole sequence.
    EXPECT_EQ(mark("E-6"), 1);
    EXPECT_EQ(mark("Fix"), 0);
    EXPECT_EQ(mark("Wash"), 0);

    // An older file, without the column: same steps, marks kept.
    tally = {};
    import("Suite;Étape;Durée\nC-41;Révélateur C-41;3:15\nC-41;Blanchiment;6:30\n"
           "Fix;Fixateur;5\nNew;Lavage;5\n");
    // C-41 and Fix have the same steps as before, and the absent column is not taken for a cleared
    // mark, so neither is updated.
    EXPECT_EQ(brief(tally), "SeqAdded=1 SeqUnchanged=2");
    EXPECT_EQ(mark("C-41"), 1);
    // A new sequence from a file without the column starts unmarked.
    EXPECT_EQ(mark("New"), 0);

    // Only the mark changed: the sequence is updated.
    tally = {};
    import("Suite;Étape;Durée;Procede\nFix;Fixateur;5;x\nC-41;Révélateur C-41;3:15;\n"
           "C-41;Blanchiment;6:30;\n");
    // The header is accepted without its accents. Fix gains the mark through x, while C-41 loses
    // it because the column exists and both its fields are blank.
    EXPECT_EQ(brief(tally), "SeqUpdated=2");
    EXPECT_EQ(mark("Fix"), 1);
    EXPECT_EQ(mark("C-41"), 0);
}

TEST_F(SequenceFile, WriterAndRoundTrip) {
    // The data is chosen for the writer's edge cases: a separator and quotes inside a text, a
    // duration beyond an hour, and a schedule with only its middle seconds.
    ASSERT_GT(
        create_sequence(db, "N&B; simple",
                        {{"Bain d'arrêt", 30, KindOther, kContinuous},
                         {"Fixateur \"rapide\"", 300, KindOther, kRegular},
                         {"Lavage", 5400, KindOther, kNone},
                         {"Milieu", 60, KindOther, AgitationPlan::make(Scheduled, 0, 0, 0, 10)}},
                        true),
        0);
    ASSERT_GT(create_sequence(db, "Vide", {}, false), 0); // no steps, no line
    ASSERT_GT(create_sequence(db, "C-41", {{"Dév.", 195, KindOther, kNone}}, false), 0);
    // The mark is set directly in the table, since the create_sequence call above passes none.
    db.execute("UPDATE sequences SET proc_kind = 1 WHERE name = 'C-41'");
    const std::string path = dir.file("Suites.csv");
    auto lines = write_sequences_file(db, path);
    // Has to stop the test on failure, because the next line reads the value held in the result.
    ASSERT_TRUE(lines);
    // Four steps and one: the header is not counted, and the sequence without steps adds nothing.
    EXPECT_EQ(*lines, 5);
    // Texts holding a separator or quotes are quoted, with inner quotes doubled. Zero seconds are
    // written as empty fields, and 5400 s as 90:00, without an hours part.
    EXPECT_EQ(read_file(path),
              std::string(kBom) +
                  "Suite;Ordre;Étape;Durée;Agitation;Début;Toutes;Pendant;Milieu;Procédé\r\n"
                  "\"N&B; simple\";1;Bain d'arrêt;00:30;Continue;;;;;\r\n"
                  "\"N&B; simple\";2;\"Fixateur \"\"rapide\"\"\";05:00;Programmée;60;60;10;;\r\n"
                  "\"N&B; simple\";3;Lavage;90:00;Aucune;;;;;\r\n"
                  "\"N&B; simple\";4;Milieu;01:00;Programmée;;;;10;\r\n"
                  "C-41;1;Dév.;03:15;Aucune;;;;;1\r\n");
    // Taken before the import so that the two dumps can show that reading the file back alters
    // nothing, the user's mark included.
    const std::string before = dump_database(db);
    import(read_text_file(path), true);
    EXPECT_EQ(brief(tally), "SeqUnchanged=2");
    EXPECT_EQ(dump_database(db), before);

    // The folder is not created on the way: without it the writer returns an empty result.
    EXPECT_FALSE(write_sequences_file(db, dir.file("missing/Suites.csv")));
}

} // namespace
} // namespace tempiro::test
