/*
 * Checks the preset agitation plans and the dialog that edits a plan, through the dialog's state
 * alone and with no window. A plan is turned into a state of entry texts, the test edits those
 * texts as a user would, an update recomputes the summary and the enabled entries, and OK either
 * gives a plan back or shows a warning. Warnings go to scripted dialogs, which are told beforehand
 * what to expect. Most tests walk a table of cases, and the plans that come out are compared field
 * by field, or matched against the presets again. The dialog's mode is an index: 0 for none, 1 for
 * continuous, 2 for scheduled.
 */
#include <gtest/gtest.h>

#include "scenarios/agitation_dialog.h"
#include "scenarios/agitation_presets.h"
#include "support/scripted_dialogs.h"
#include "timer/agitation.h"

namespace tempiro::test {
namespace {

using enum AgitationMode;

// Compares one field at a time so that a failure names the wrong one. The seconds come in the
// plan's own order: start, period, duration, midway.
void expect_plan(const AgitationPlan& p, AgitationMode mode, int init, int every, int dur,
                 int mid) {
    EXPECT_EQ(p.Mode, mode);
    EXPECT_EQ(p.InitSec, init);
    EXPECT_EQ(p.EverySec, every);
    EXPECT_EQ(p.DurSec, dur);
    EXPECT_EQ(p.MidSec, mid);
}

// Each row is checked in three directions: index to text, index to plan, and plan back to index.
// The last works only as long as no two rows hold the same plan, so a new preset must differ in at
// least one value. Row 7, for example, holds 5, 30, 5, 0: 5 s at the start, then 5 s every 30 s.
TEST(AgitationPresets, TableTextsAndOutOfRange) {
    struct Row {
        int index;
        const char* text;
        AgitationPlan plan;
    } rows[] = {
        {0, "Aucune", {None, 0, 0, 0, 0}},
        {1, "Manuelle : 1 min au début puis 10 s / min", {Scheduled, 60, 60, 10, 0}},
        {2, "Continue (rotative, Jobo)", {Continuous, 0, 0, 0, 0}},
        {3, "Manuelle espacée : 30 s au début puis 5 s / min", {Scheduled, 30, 60, 5, 0}},
        {4, "Semi-stand : 60 s au début + 10 s à mi-parcours", {Scheduled, 60, 0, 0, 10}},
        {5, "Stand : 30 s au début seulement", {Scheduled, 30, 0, 0, 0}},
        {6, "Manuelle : 10 s au début puis 10 s / min", {Scheduled, 10, 60, 10, 0}},
        {7, "Kodak : 5 s au début puis 5 s toutes les 30 s", {Scheduled, 5, 30, 5, 0}},
        {8, "Foma : 30 s au début puis 10 s / min", {Scheduled, 30, 60, 10, 0}},
        {9, "Rollei : 60 s au début puis 5 s toutes les 30 s", {Scheduled, 60, 30, 5, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(preset_text(r.index), r.text);
        const AgitationPlan& e = r.plan;
        expect_plan(preset_plan(r.index), e.Mode, e.InitSec, e.EverySec, e.DurSec, e.MidSec);
        EXPECT_EQ(matching_preset(r.plan), r.index);
    }
    // -1 is what matching_preset gives for a plan it does not know, so both functions must take it
    // as an index. 10 is the first index past the table.
    for (int outside : {-1, 10, 11, 1000}) {
        EXPECT_EQ(preset_text(outside), "Personnalisée...");
        expect_plan(preset_plan(outside), None, 0, 0, 0, 0);
    }
}

TEST(AgitationPresets, MatchingAStoredPlan) {
    // Seconds of a plan that is not scheduled do not count.
    EXPECT_EQ(matching_preset({None, 5, 5, 5, 5}), PresetNone);
    EXPECT_EQ(matching_preset({Continuous, 0, 60, 10, 0}), PresetContinuous);
    // One second off any preset is a custom plan.
    for (AgitationPlan custom :
         {AgitationPlan{Scheduled, 60, 60, 10, 1}, AgitationPlan{Scheduled, 30, 60, 6, 0},
          AgitationPlan{Scheduled, 0, 0, 0, 10}}) {
        // No match is -1 from matching_preset, but preset_choice_for turns it into the entry for a
        // custom plan. The last plan lacks the 60 s at the start that would make it preset 4.
        EXPECT_EQ(matching_preset(custom), -1);
        EXPECT_EQ(preset_choice_for(custom), kCustomPreset);
    }
    EXPECT_EQ(preset_choice_for({Scheduled, 60, 60, 10, 0}), PresetManualMinute);
}

// A bare number is in seconds, and a blank entry means 0, not an error. 1:30 gives 60 + 30 = 90.
// Unreadable text gives -1, which stays distinct from 0; so do a unit without a number and a
// number too large for an int.
TEST(AgitationDialog, ReadingOneEntry) {
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {
        {"", 0},      {"   ", 0},     {"0", 0},       {" 0 ", 0},  {"10", 10}, {"30s", 30},
        {"1:00", 60}, {" 1:30 ", 90}, {"2 min", 120}, {"abc", -1}, {"s", -1},  {"99999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_agitation_entry(c.text), c.seconds) << c.text;
}

TEST(AgitationDialog, OpensOnThePlanWithItsSummary) {
    AgitationDialogState st = open_agitation_dialog({Scheduled, 60, 60, 10, 5});
    EXPECT_EQ(st.mode, 2);
    EXPECT_EQ(st.init_text, "60");
    EXPECT_EQ(st.every_text, "60");
    EXPECT_EQ(st.dur_text, "10");
    EXPECT_EQ(st.mid_text, "5");
    EXPECT_TRUE(st.entries_enabled);
    // The expected text is built with agitation_summary itself, so the test holds whatever the
    // wording is.
    EXPECT_EQ(st.summary, "Résumé : " + agitation_summary({Scheduled, 60, 60, 10, 5}));

    st = open_agitation_dialog({Continuous, 0, 0, 0, 0});
    EXPECT_EQ(st.mode, 1);
    EXPECT_FALSE(st.entries_enabled);
    // Seconds of zero are shown as "0" rather than as a blank entry; reading takes both as 0.
    EXPECT_EQ(st.init_text, "0");
}

TEST(AgitationDialog, LiveUpdateFollowsModeAndEntries) {
    AgitationDialogState st = open_agitation_dialog({Scheduled, 60, 60, 10, 0});
    st.every_text = "1:30";
    // Setting a field changes nothing else in the state: the summary and the enabled flag are
    // those of the last update, so the call has to follow every edit. Here 1:30 becomes a period
    // of 90 s.
    agitation_dialog_update(st);
    EXPECT_EQ(st.summary, "Résumé : " + agitation_summary({Scheduled, 60, 90, 10, 0}));

    // Letters count as 0 in the summary; OK will refuse them.
    st.init_text = "abc";
    agitation_dialog_update(st);
    EXPECT_EQ(st.summary, "Résumé : " + agitation_summary({Scheduled, 0, 90, 10, 0}));

    // The entries still hold "abc" and 1:30, yet the summary is that of an empty plan, as this
    // mode uses no seconds. Going back to mode 2 enables them again.
    st.mode = 0;
    agitation_dialog_update(st);
    EXPECT_FALSE(st.entries_enabled);
    EXPECT_EQ(st.summary, "Résumé : " + agitation_summary({None, 0, 0, 0, 0}));
    st.mode = 2;
    agitation_dialog_update(st);
    EXPECT_TRUE(st.entries_enabled);
}

TEST(AgitationDialog, OkAcceptsOrWarns) {
    // The texts come in the order start, duration, period, midway, while the accepted plan has the
    // period before the duration. The row with "9" and "10" thus gives {Scheduled, 0, 10, 9, 0}: 9
    // s every 10 s, the longest duration allowed for that period. With 10 s every 10 s it is
    // refused.
    struct Case {
        int mode;
        const char *init, *dur, *every, *mid;
        const char* warning; // nullptr: accepted
        AgitationPlan accepted;
    } cases[] = {
        {2,
         "",
         "",
         "",
         "",
         "Indiquez au moins une phase d'agitation (au début, régulière ou à "
         "mi-parcours).",
         {}},
        {2,
         "0",
         "0",
         "0",
         "0",
         "Indiquez au moins une phase d'agitation (au début, régulière ou "
         "à mi-parcours).",
         {}},
        // Disabled entries do not reach the plan.
        {0, "5", "9", "10", "7", nullptr, {None, 0, 0, 0, 0}},
        {1, "5", "9", "10", "7", nullptr, {Continuous, 0, 0, 0, 0}},
        {2,
         "",
         "10",
         "10",
         "",
         "La durée de chaque agitation doit être inférieure à la période.",
         {}},
        {2,
         "",
         "11",
         "10",
         "",
         "La durée de chaque agitation doit être inférieure à la période.",
         {}},
        {2, "", "9", "10", "", nullptr, {Scheduled, 0, 10, 9, 0}},
        {2,
         "",
         "",
         "60",
         "",
         "Pour une agitation régulière, indiquez à la fois la durée et la "
         "période.",
         {}},
        {2,
         "30",
         "10",
         "",
         "",
         "Pour une agitation régulière, indiquez à la fois la durée et la "
         "période.",
         {}},
        {2, "", "", "", "10", nullptr, {Scheduled, 0, 0, 0, 10}},
        {2, "60", "10", "1:00", "", nullptr, {Scheduled, 60, 60, 10, 0}},
        {2, "abc", "10", "60", "", "Une durée n'est pas lisible (ex. 10, 30s, 1:00).", {}},
        // Unreadable comes before the rules: the empty plan is not what is reported.
        {2, "", "", "x", "", "Une durée n'est pas lisible (ex. 10, 30s, 1:00).", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.init) + "|" + c.dur + "|" + c.every + "|" + c.mid);
        ScriptedDialogs dialogs;
        AgitationDialogState st;
        st.mode = c.mode;
        st.init_text = c.init;
        st.dur_text = c.dur;
        st.every_text = c.every;
        st.mid_text = c.mid;
        // A warning is scripted only for the refused rows; the accepted ones must come back
        // without any message.
        if (c.warning)
            dialogs.expect("Agitation", c.warning, Answer::Ok, Buttons::Ok, Icon::Warning);
        auto plan = agitation_dialog_ok(st, dialogs);
        dialogs.verify_all_answered();
        EXPECT_EQ(plan.has_value(), c.warning == nullptr);
        if (plan) {
            const AgitationPlan& e = c.accepted;
            expect_plan(*plan, e.Mode, e.InitSec, e.EverySec, e.DurSec, e.MidSec);
        }
        EXPECT_EQ(st.init_text, c.init); // kept for correction
    }
}

// Every row of the modes' table, through the dialog: its entry of "Mode :"
// shows its plan, only the entries of the seconds it uses are enabled, and
// OK gives the plan back with only those seconds.
TEST(AgitationDialog, EveryModeOfTheTableOpensOnItsEntryAndComesBack) {
    // Stops the test if the two tables differ in length, since the loop indexes both with the same
    // number.
    ASSERT_EQ(kAgitationModeTexts.size(), kModeCount);
    for (std::size_t i = 0; i < kModeCount; ++i) {
        const AgitationModeInfo& row = kModes[i];
        SCOPED_TRACE(row.dialog_text);
        EXPECT_STREQ(kAgitationModeTexts[i], row.dialog_text);
        // make already drops the seconds the mode does not use, so this plan is also what OK has
        // to give back.
        const AgitationPlan plan = AgitationPlan::make(row.mode, 60, 60, 10, 5);
        AgitationDialogState st = open_agitation_dialog(plan);
        EXPECT_EQ(st.mode, static_cast<int>(i));
        // The enabled entries are a set of bits, one for each kind of seconds; an empty set means
        // that no entry is enabled.
        EXPECT_EQ(st.enabled_params, row.params);
        EXPECT_EQ(st.entries_enabled, row.params != 0);
        EXPECT_EQ(st.summary, "Résumé : " + agitation_summary(plan));
        // Seconds typed into the entries of a mode that does not use them
        // are not kept.
        for (const auto& entry : kAgitationEntries)
            if (!(row.params & entry.param)) st.*entry.text = "45";
        // "45" is a readable duration, so if OK read a disabled entry it would show up in the plan
        // as 45 instead of being refused.
        ScriptedDialogs dialogs;
        const auto back = agitation_dialog_ok(st, dialogs);
        ASSERT_TRUE(back);
        expect_plan(*back, row.mode, plan.InitSec, plan.EverySec, plan.DurSec, plan.MidSec);
    }
    // A mode without seconds gives none, a mode with them keeps each.
    EXPECT_EQ(AgitationPlan::make(Continuous, 60, 60, 10, 5).InitSec, 0);
    EXPECT_EQ(AgitationPlan::make(Scheduled, 60, 60, 10, 5).MidSec, 5);
}

// The preset is found from the seconds, not from the text typed: 1:00 and a blank midway entry
// read as 60 and 0, which makes 60, 60, 10, 0, the same as the preset. Three seconds midway are
// then enough to make it custom.
TEST(AgitationDialog, EnteredOneMinutePeriodShowsAsThePreset) {
    AgitationDialogState st = open_agitation_dialog(preset_plan(PresetNone));
    st.mode = 2;
    st.init_text = "60";
    st.every_text = "1:00";
    st.dur_text = "10";
    st.mid_text = "";
    ScriptedDialogs dialogs;
    auto plan = agitation_dialog_ok(st, dialogs);
    ASSERT_TRUE(plan);
    EXPECT_EQ(preset_choice_for(*plan), PresetManualMinute);
    plan->MidSec = 3;
    EXPECT_EQ(preset_choice_for(*plan), kCustomPreset);
}

} // namespace
} // namespace tempiro::test
