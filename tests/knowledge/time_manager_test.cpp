/*
 * Drives the development-time manager through its free functions, with no real window. Each test
 * opens a TimeManagerState from the database, then edits its selection, filter or form the way a
 * user would, calls one action and checks both the state and the stored rows. The state holds its
 * own copy of the list, so a line saved behind its back shows up only after a refresh or an action
 * that reloads. Message boxes are scripted: the expected dialog and its answer are queued before
 * the action that raises it, and verify_all_answered then checks that it came.
 */
#include "knowledge/time_manager.h"

#include <gtest/gtest.h>

#include "knowledge/coefficients.h"
#include "knowledge/dev_time_store.h"
#include "support/fixtures.h"

namespace tempiro {
namespace {

// Starts every test from two stored lines that share no developer, film or dilution, so a filter
// or an orphan check can tell them apart. Row counts in the tests build on these two.
struct TimeManager : test::ServicesFixture {
    std::int64_t rodinal = 0, hc110 = 0;

    void SetUp() override {
        ServicesFixture::SetUp();
        // An id of 0 inserts a new line and returns its id; a real id overwrites that line.
        // Durations are stored in seconds, so 540 is what the list shows as 09:00.
        rodinal = save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 20, 540});
        hc110 = save_line(db, 0, DevTimeLine{0, "HC-110", "Tri-X", "B", "400", 20, 360});
        // Stops here on a failed insert: selected_id() gives 0 for no selection, so an id left at
        // 0 could make later comparisons pass by accident.
        ASSERT_GT(rodinal, 0);
        ASSERT_GT(hc110, 0);
    }

    // Counts the rows of the table rather than st.lines, so the filter has no influence on the
    // number.
    std::int64_t lines() { return db.query_int("SELECT COUNT(*) FROM dev_times"); }

    static TimeManagerForm form(std::string developer, std::string film, std::string dilution,
                                std::string iso, std::string temperature, std::string duration) {
        return {std::move(developer), std::move(film),        std::move(dilution),
                std::move(iso),       std::move(temperature), std::move(duration)};
    }

    // Compares field by field so that a failure names the entry that differs.
    static void expect_form(const TimeManagerForm& f, const TimeManagerForm& e) {
        EXPECT_EQ(f.developer, e.developer);
        EXPECT_EQ(f.film, e.film);
        EXPECT_EQ(f.dilution, e.dilution);
        EXPECT_EQ(f.iso, e.iso);
        EXPECT_EQ(f.temperature, e.temperature);
        EXPECT_EQ(f.duration, e.duration);
    }

    // Turns a database id into a position in the list as currently filtered. The -1 for an
    // unlisted id is also what time_manager_select takes as no selection, so a missing line
    // deselects instead of indexing out of range.
    static int row_of(const TimeManagerState& st, std::int64_t id) {
        for (size_t i = 0; i < st.lines.size(); ++i)
            if (st.lines[i].id == id) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(TimeManager, OpensWithEveryLineAndNothingSelected) {
    TimeManagerState st = open_time_manager(db);
    ASSERT_EQ(st.lines.size(), 2u);
    EXPECT_EQ(st.lines[0].developer, "HC-110"); // developer order
    EXPECT_EQ(st.selected, -1);
    EXPECT_EQ(st.count_text, "2 ligne(s)");
    EXPECT_EQ(st.developers, (std::vector<std::string>{"HC-110", "Rodinal"}));
    EXPECT_EQ(st.films, (std::vector<std::string>{"HP5", "Tri-X"}));
    expect_form(st.form, {});
    // Row 1 is the Rodinal line. The cells carry the unit, \"20 °C\", where the form shows the
    // bare number.
    const auto cells = time_manager_cells(st.lines[1]);
    EXPECT_EQ(cells,
              (std::array<std::string, 6>{"Rodinal", "HP5", "1+25", "400", "20 °C", "09:00"}));
}

TEST_F(TimeManager, SelectingARowLoadsTheForm) {
    TimeManagerState st = open_time_manager(db);
    // Rewrites the seeded line under its own id. 3723 s is 3600 + 2 x 60 + 3, which gives 01:02:03
    // and covers the form with hours; 20.5 covers the decimal comma.
    save_line(db, rodinal, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 20.5, 3723});
    // The state was read before the save, so without this the selection would load the old 20 °C
    // and 9 minutes.
    time_manager_refresh(db, st, 0);
    time_manager_select(st, row_of(st, rodinal));
    EXPECT_EQ(st.selected_id(), rodinal);
    expect_form(st.form, form("Rodinal", "HP5", "1+25", "400", "20,5", "01:02:03"));
    time_manager_select(st, -1);
    EXPECT_EQ(st.selected_id(), 0);
}

TEST_F(TimeManager, FilterMatchesFilmOrDeveloperAnywhereInAnyCase) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, rodinal));
    // The cases run in order on one state, so each starts from the selection the previous one
    // left. Rodinal survives \"odin\" (developer) and \"hp\" (film), is lost when \"  TRI  \"
    // hides it, and does not come back when the empty filter lists both lines again.
    struct Case {
        const char* filter;
        size_t rows;
        std::int64_t selected;
    } cases[] = {
        {"odin", 1, rodinal}, {"hp", 1, rodinal}, {"  TRI  ", 1, 0}, {"", 2, 0}, {"zzz", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        time_manager_set_filter(db, st, c.filter);
        EXPECT_EQ(st.lines.size(), c.rows);
        EXPECT_EQ(st.count_text, std::to_string(c.rows) + " ligne(s)");
        EXPECT_EQ(st.selected_id(), c.selected);
    }
}

TEST_F(TimeManager, FilteringLeavesTheFormAsTyped) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, rodinal));
    // Unsaved edits of the selected line, then of nothing in particular.
    const TimeManagerForm typed = form("Rodinal", "HP5", "1+50", "800", "21", "9:00");
    // Dilution, ISO, temperature and duration all differ from the stored line, so a reload of the
    // form by the filter would be noticed.
    st.form = typed;
    // \"odin\" keeps the selected line, \"tri\" hides it, and the last \"hp\" lists it once more
    // without selecting it.
    for (const char* filter : {"odin", "tri", "", "zzz", "hp"}) {
        SCOPED_TRACE(filter);
        time_manager_set_filter(db, st, filter);
        expect_form(st.form, typed);
    }
    EXPECT_EQ(st.selected_id(), 0) << "the selection was filtered out on the way";
}

TEST_F(TimeManager, AddCreatesNamesAndSelectsTheNewLine) {
    TimeManagerState st = open_time_manager(db);
    // Every entry needs some reading: spaces around the developer, a known film in lower case, a
    // unit after the temperature, and a decimal number of minutes, 7.5 x 60 = 450 s.
    st.form = form(" Xtol ", "hp5", "Stock", "400", "20 °C", "7.5 min");
    ASSERT_TRUE(time_manager_add(db, dialogs, st));
    EXPECT_EQ(lines(), 3);
    auto added = load_line(db, st.selected_id());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->developer, "Xtol");
    EXPECT_EQ(added->film, "HP5"); // known name typed in other case
    EXPECT_DOUBLE_EQ(added->temperature_c, 20);
    EXPECT_EQ(added->duration_sec, 450);
    EXPECT_EQ(st.developers, (std::vector<std::string>{"HC-110", "Rodinal", "Xtol"}));
    // Still two films, because \"hp5\" was matched to the existing HP5 instead of creating a
    // second name.
    EXPECT_EQ(st.films.size(), 2u);
    // The form is reloaded from the saved line, so it shows the normalised values and not what was
    // typed.
    expect_form(st.form, form("Xtol", "HP5", "Stock", "400", "20", "07:30"));

    // The same line again is refused by the table.
    dialogs.expect("Temps de développement",
                   "Enregistrement impossible : une ligne identique (même révélateur, film, "
                   "dilution, ISO et température) existe peut-être déjà.",
                   Answer::Ok, Buttons::Ok, Icon::Error);
    // The form still holds the line just saved, so this repeats all five values that identify it.
    // The box has the error icon; entries that cannot be read give a warning instead.
    EXPECT_FALSE(time_manager_add(db, dialogs, st));
    dialogs.verify_all_answered();
    EXPECT_EQ(lines(), 3);
}

TEST_F(TimeManager, BadFormsAreRefusedAndChangeNothing) {
    const char* no_names = "Indiquez au moins un révélateur et un film.";
    const char* bad_temp =
        "Température invalide (ex. 20 ou 20 °C) : indiquez une valeur entre 10 et 45 °C.";
    const char* bad_time =
        "Temps invalide (ex. 6:30, 9 min, 7,5 min, 8½, 45 s) : entre 1 s et 3 h.\nUn "
        "nombre seul est compté en minutes.";
    // 400 digits exceed the largest double, about 1.8e308.
    const std::string too_many_digits(400, '9');
    // Each row has a single bad entry among valid ones, so only one warning can apply. The limits
    // are probed closely: \"9,9\" lies just under 10 °C, and \"3:00:01\" is one second over 3 h. A
    // name made of spaces counts as missing.
    struct Case {
        TimeManagerForm form;
        const char* warning;
    } cases[] = {
        {form("", "HP5", "1+1", "400", "20", "6:30"), no_names},
        {form("Xtol", "   ", "1+1", "400", "20", "6:30"), no_names},
        {form("Xtol", "HP5", "1+1", "400", "abc", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "-", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "-150", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", too_many_digits, "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "20", ""), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "abc"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "0:00"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "1:2:3:4"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "99999999999"), bad_time},
        // Outside what a development may be: refused, the entry kept.
        {form("Xtol", "HP5", "1+1", "400", "99", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "9,9", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "20-24", "6:30"), bad_temp},
        {form("Xtol", "HP5", "1+1", "400", "20", "3:00:01"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "25:99"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "-5"), bad_time},
        {form("Xtol", "HP5", "1+1", "400", "20", "7 30"), bad_time},
    };
    // The usual time warning with one more line, given when the entry contains a fraction that is
    // not read.
    const std::string bad_fraction =
        std::string(bad_time) + "\nSeules les fractions ½, ¼ et ¾ (ou 1/2, 1/4, 3/4) sont lues.";
    TimeManagerState st = open_time_manager(db);
    for (auto& c : cases) {
        // Cuts the temperature to 9 characters so that the 400-digit case does not flood the
        // trace.
        SCOPED_TRACE(c.form.developer + "|" + c.form.film + "|" + c.form.temperature.substr(0, 9) +
                     "|" + c.form.duration);
        st.form = c.form;
        dialogs.expect("Temps de développement", c.warning, Answer::Ok, Buttons::Ok, Icon::Warning);
        EXPECT_FALSE(time_manager_add(db, dialogs, st));
        dialogs.verify_all_answered();
        // A refusal leaves the form as typed, so the user can mend one entry without retyping the
        // rest.
        expect_form(st.form, c.form);
        EXPECT_EQ(lines(), 2);
        // Xtol must not appear among the developers: a refused form creates no names on the way.
        EXPECT_EQ(st.developers.size(), 2u);
    }
    // A fraction no chart prints says why.
    for (const char* typed : {"8 1/3", "8⅓", "7/8"}) {
        st.form = form("Xtol", "HP5", "1+1", "400", "20", typed);
        dialogs.expect("Temps de développement", bad_fraction, Answer::Ok, Buttons::Ok,
                       Icon::Warning);
        EXPECT_FALSE(time_manager_add(db, dialogs, st)) << typed;
        dialogs.verify_all_answered();
    }
    // The halves and quarters, and either decimal separator.
    st.form = form("Xtol", "HP5", "1+1", "400", "21,5", "8½");
    EXPECT_TRUE(time_manager_add(db, dialogs, st));
    EXPECT_EQ(st.form.temperature, "21,5"); // shown as it is read, with the comma
    // 8½ minutes is 8 x 60 + 30 = 510 s. The lookup uses the temperature as a number, 21.5,
    // whichever separator was typed.
    EXPECT_EQ(load_line(db, find_line_id(db, 21.5, "HP5", "Xtol", "1+1", "400"))->duration_sec,
              510);
    // ISO 800 keeps this line distinct from the previous one: \"21,5\" and \"21.5 °C\" are the
    // same temperature, so with ISO 400 it would be refused as a duplicate. 6 3/4 minutes is 360 +
    // 45 = 405 s.
    st.form = form("Xtol", "HP5", "1+1", "800", "21.5 °C", "6 3/4");
    EXPECT_TRUE(time_manager_add(db, dialogs, st));
    EXPECT_EQ(load_line(db, find_line_id(db, 21.5, "HP5", "Xtol", "1+1", "800"))->duration_sec,
              405);
    for (const char* iso : {"400", "800"})
        ASSERT_TRUE(delete_line(db, find_line_id(db, 21.5, "HP5", "Xtol", "1+1", iso)));
    // The extremes that are still a bath and a development time.
    st.form = form("Xtol", "HP5", "1+1", "400", "10", "1 s");
    // 10 °C and 1 s are the lower limits, 45 °C and 3 h below the upper ones; all four are
    // accepted.
    EXPECT_TRUE(time_manager_add(db, dialogs, st));
    st.form = form("Xtol", "HP5", "1+1", "400", "45 °C", "3:00:00");
    EXPECT_TRUE(time_manager_add(db, dialogs, st));
    st.form = form("Xtol", "HP5", "1+1", "400", "68 °F", "7’30");
    EXPECT_TRUE(time_manager_add(db, dialogs, st));
    // 68 °F is stored as (68 - 32) x 5 / 9 = 20 °C, so the line is found under 20; 7’30 is 450 s.
    EXPECT_EQ(load_line(db, find_line_id(db, 20, "HP5", "Xtol", "1+1", "400"))->duration_sec, 450);
}

TEST_F(TimeManager, ButtonsThatNeedASelection) {
    TimeManagerState st = open_time_manager(db);
    // A complete, valid form, so the lack of a selection is the only ground for refusal.
    st.form = form("Xtol", "HP5", "1+1", "400", "20", "6:30");
    for (const char* title : {"Modifier", "Dupliquer", "Supprimer", "Corriger le temps"})
        dialogs.expect(title, "Sélectionnez d'abord une ligne dans la liste.", Answer::Ok,
                       Buttons::Ok, Icon::Warning);
    EXPECT_FALSE(time_manager_modify(db, dialogs, st));
    EXPECT_FALSE(time_manager_duplicate(db, dialogs, st));
    EXPECT_FALSE(time_manager_delete(db, dialogs, st));
    EXPECT_FALSE(time_manager_correct(db, dialogs, windows, st));
    dialogs.verify_all_answered();
    // The correction stops at the warning, before its window is opened.
    EXPECT_TRUE(windows.opened.empty());
    EXPECT_EQ(lines(), 2);
}

TEST_F(TimeManager, ModifyUpdatesTheSelectedLineAndDropsAnOrphanDeveloper) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, hc110));
    // Film, dilution, ISO and temperature stay as the selection loaded them. With Tri-X and B the
    // result does not collide with the seeded Rodinal line.
    st.form.developer = "Rodinal";
    st.form.duration = "6:00";
    ASSERT_TRUE(time_manager_modify(db, dialogs, st));
    // The line is updated in place and keeps its id.
    EXPECT_EQ(st.selected_id(), hc110);
    EXPECT_EQ(load_line(db, hc110)->developer, "Rodinal");
    EXPECT_EQ(st.developers, (std::vector<std::string>{"Rodinal"}));
    // HC-110 had this one line, so its name leaves the developers table as well as the list in the
    // state.
    EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM developers WHERE name = 'HC-110'"), 0);
}

TEST_F(TimeManager, ModifyIntoAnotherExistingLineFails) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, hc110));
    // Matches the seeded Rodinal line in developer, film, dilution, ISO and temperature. The
    // duration differs, 5:00 against 9:00, and does not make the line a distinct one.
    st.form = form("Rodinal", "HP5", "1+25", "400", "20", "5:00");
    dialogs.expect_any("Temps de développement", Answer::Ok, Buttons::Ok, Icon::Error);
    EXPECT_FALSE(time_manager_modify(db, dialogs, st));
    dialogs.verify_all_answered();
    // Neither line changes, while the form below keeps the typed 5:00.
    EXPECT_EQ(load_line(db, hc110)->duration_sec, 360);
    EXPECT_EQ(load_line(db, rodinal)->duration_sec, 540);
    EXPECT_EQ(st.form.duration, "5:00");
}

TEST_F(TimeManager, DuplicateSelectsAndLoadsTheCopy) {
    TimeManagerState st = open_time_manager(db);
    const char* expected[] = {"1+25 (copie)", "1+25 (copie 2)", "1+25 (copie 3)"};
    for (const char* dilution : expected) {
        // The original is selected again on each pass, because duplicating moves the selection to
        // the copy. The suffix goes on to the first one not yet taken.
        time_manager_select(st, row_of(st, rodinal));
        ASSERT_TRUE(time_manager_duplicate(db, dialogs, st));
        EXPECT_NE(st.selected_id(), rodinal);
        EXPECT_EQ(load_line(db, st.selected_id())->dilution, dilution);
        EXPECT_EQ(st.form.dilution, dilution);
    }
    EXPECT_EQ(st.count_text, "5 ligne(s)");

    // A copy outside the filter is not listed but still fills the form.
    time_manager_set_filter(db, st, "Tri-X");
    time_manager_select(st, 0);
    // Sets the field without reloading, so the Tri-X line stays selected in the old list. The
    // duplicate reloads under \"HP5\", which does not match the copy.
    st.filter = "HP5";
    ASSERT_TRUE(time_manager_duplicate(db, dialogs, st));
    EXPECT_EQ(st.selected, -1);
    EXPECT_EQ(st.form.dilution, "B (copie)");
}

TEST_F(TimeManager, DeleteAsksAndRemovesAnUnusedFilm) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, hc110));
    const char* question = "Supprimer cette ligne ?\nHC-110 / Tri-X / B\n\nLes scénarios déjà "
                           "créés ne sont pas modifiés.";
    dialogs.expect("Supprimer", question, Answer::No, Buttons::YesNo, Icon::Warning)
        .with_default(Answer::No);
    // No leaves the line and the selection alone, so the second call can ask the same question
    // about the same line.
    EXPECT_FALSE(time_manager_delete(db, dialogs, st));
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(st.selected_id(), hc110);

    dialogs.expect("Supprimer", question, Answer::Yes, Buttons::YesNo, Icon::Warning);
    EXPECT_TRUE(time_manager_delete(db, dialogs, st));
    dialogs.verify_all_answered();
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(st.selected, -1);
    // The deleted line was the last to use Tri-X and HC-110, so both names go with it.
    EXPECT_EQ(st.films, (std::vector<std::string>{"HP5"}));
    EXPECT_EQ(st.developers, (std::vector<std::string>{"Rodinal"}));
}

TEST_F(TimeManager, ClearEmptiesTheFormAndTheSelection) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, 0);
    // Takes no database, so it can only touch the state; the list stays as it was.
    time_manager_clear_form(st);
    EXPECT_EQ(st.selected, -1);
    expect_form(st.form, {});
    EXPECT_EQ(st.lines.size(), 2u);
}

TEST_F(TimeManager, CorrectionOpensOnTheSelectedLine) {
    TimeManagerState st = open_time_manager(db);
    time_manager_select(st, row_of(st, rodinal));

    // A result of 0 means that no line was adopted. The window is still recorded as opened, with
    // the selected id.
    windows.correction_result = 0; // cancelled
    EXPECT_FALSE(time_manager_correct(db, dialogs, windows, st));
    EXPECT_EQ(windows.opened,
              (std::vector<std::string>{"correction(" + std::to_string(rodinal) + ")"}));

    // The dialog adds a line: it is listed, selected and loaded.
    std::int64_t adopted = 0;
    // Stands in for what happens while the window is open: it stores a line and reports its id.
    // The capture by reference lets the test read adopted afterwards; 404 s is 06:44.
    windows.on_open = [&] {
        adopted = save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+25", "400", 24, 404});
        windows.correction_result = adopted;
    };
    EXPECT_TRUE(time_manager_correct(db, dialogs, windows, st));
    EXPECT_EQ(st.selected_id(), adopted);
    EXPECT_EQ(st.count_text, "3 ligne(s)");
    expect_form(st.form, form("Rodinal", "HP5", "1+25", "400", "24", "06:44"));

    // One the filter does not list still fills the form, with its source.
    time_manager_set_filter(db, st, "Tri-X");
    time_manager_select(st, 0);
    windows.on_open = [&] {
        adopted = save_line(db, 0, DevTimeLine{0, "Rodinal", "HP5", "1+50", "400", 20, 660});
        windows.correction_result = adopted;
    };
    EXPECT_TRUE(time_manager_correct(db, dialogs, windows, st));
    // The new HP5 line does not match \"Tri-X\", so there is no row to select and the form is
    // filled from the database; 660 s is 11:00.
    EXPECT_EQ(st.selected, -1);
    expect_form(st.form, form("Rodinal", "HP5", "1+50", "400", "20", "11:00"));
    EXPECT_EQ(st.form_source, kTypedSource);
}

TEST_F(TimeManager, ToolsOpenOverTheManagerWithoutTheSessionCorrection) {
    // Receives no state, so the selected line cannot be handed on; the record is a plain
    // \"tools\", without an id as in \"correction(id)\".
    time_manager_tools(windows);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"tools"}));
}

} // namespace
} // namespace tempiro
