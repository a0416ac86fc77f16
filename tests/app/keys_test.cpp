// Which key presses of the main window run a command, and which presses are
// the keyboard's auto-repeat.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/keys.h"

namespace tempiro::test {
namespace {

// Each of the 36 rows is tried with four lock states. Letters are listed in both cases because
// Caps Lock alone turns 's' into 'S', and both must give the same command. The last three rows are
// unbound keys, so a catch-all that returned some command would fail.
TEST(Keys, EachKeyInBothCasesWithoutModifier) {
    const std::pair<std::uint32_t, Command> keys[] = {
        {keysym::Up, CmdUp},
        {keysym::Down, CmdDown},
        {keysym::Left, CmdLeft},
        {keysym::Right, CmdRight},
        {'s', CmdChooser},
        {'S', CmdChooser},
        {'n', CmdNew},
        {'N', CmdNew},
        {'t', CmdTools},
        {'T', CmdTools},
        {'a', CmdAdmin},
        {'A', CmdAdmin},
        {'b', CmdBottles},
        {'d', CmdTimes},
        {'D', CmdTimes},
        {'c', CmdImportTimes},
        {'C', CmdImportTimes},
        {'B', CmdBottles},
        {'m', CmdMute},
        {'M', CmdMute},
        {'g', CmdManager},
        {'G', CmdManager},
        {'i', CmdMemo},
        {'I', CmdMemo},
        {'w', CmdWizard},
        {'W', CmdWizard},
        {keysym::Space, CmdStartPause},
        {keysym::Return, CmdReset},
        {keysym::KeypadEnter, CmdReset},
        {keysym::Escape, CmdQuit},
        {'r', CmdNight},
        {'R', CmdNight},
        {keysym::F11, CmdFullScreen},
        {'x', CmdNone},
        {'1', CmdNone},
        {0xffbe /* F1 */, CmdNone},
    };
    // Caps Lock and Num Lock are states, not modifiers: "S" with Caps Lock
    // on, keypad Enter with Num Lock on.
    const std::uint32_t states[] = {0, keymod::Lock, keymod::NumLock,
                                    keymod::Lock | keymod::NumLock};
    for (const auto& [key, command] : keys)
        for (std::uint32_t state : states) {
            // The key is printed as a decimal number, so a failure on 's' reads "115 state 0".
            SCOPED_TRACE(std::to_string(key) + " state " + std::to_string(state));
            EXPECT_EQ(command_for_key(key, state, false), command);
        }
}

TEST(Keys, AModifierMakesItAnotherKey) {
    // The last entry adds Lock to Shift: ignoring the lock bits must not make the lookup ignore a
    // real modifier held with them.
    const std::uint32_t modifiers[] = {
        keymod::Shift, keymod::Control, keymod::Alt,
        keymod::Mod4,  keymod::Mod5,    keymod::Super,
        keymod::Hyper, keymod::Meta,    keymod::Shift | keymod::Lock};
    // A braced list in a range-for needs one single type, hence the explicit std::uint32_t around
    // the letters.
    for (std::uint32_t key : {std::uint32_t{'S'}, std::uint32_t{'s'}, keysym::Space, keysym::Return,
                              keysym::Escape, keysym::Up})
        for (std::uint32_t m : modifiers) {
            SCOPED_TRACE(std::to_string(key) + " modifier " + std::to_string(m));
            // All six keys run a command without a modifier, as the first test shows, so CmdNone
            // here can come only from the modifier.
            EXPECT_EQ(command_for_key(key, m, false), CmdNone);
        }
}

TEST(Keys, OnlyTheArrowsRepeat) {
    // Comparing the two calls is enough: the first test already pins the command of each arrow,
    // and none of them is CmdNone.
    for (std::uint32_t key : {keysym::Up, keysym::Down, keysym::Left, keysym::Right})
        EXPECT_EQ(command_for_key(key, 0, true), command_for_key(key, 0, false));
    for (std::uint32_t key : {keysym::Space, keysym::Return, keysym::KeypadEnter, keysym::Escape,
                              std::uint32_t{'m'}, std::uint32_t{'T'}}) {
        SCOPED_TRACE(key);
        // This rules out an unbound key, for which the CmdNone expected of the repeat would prove
        // nothing.
        EXPECT_NE(command_for_key(key, 0, false), CmdNone);
        EXPECT_EQ(command_for_key(key, 0, true), CmdNone);
    }
}

// The legend is written from the command table: every command is named,
// in the legend's order, and the rules it states follow the effects.
TEST(Keys, TheLegendNamesEveryCommandFromTheTable) {
    const KeyLegend legend = key_legend();
    using Group = std::vector<std::string>;
    // An ASSERT and not an EXPECT, because the lines below index both groups.
    ASSERT_EQ(legend.groups.size(), 2u);
    EXPECT_EQ(legend.groups[0],
              (Group{"Haut/Bas : étape", "Gauche/Droite : scénario", "Espace : démarrer/pause",
                     "Entrée : réinit.", "M : muet", "Échap : quitter"}));
    EXPECT_EQ(legend.groups[1],
              (Group{"S : choisir", "G : gérer", "N : nouveau", "W : assistant", "I : mémo",
                     "T : outils", "A : admin", "D : temps", "C : import CSV", "B : bains",
                     "R : nuit", "V : temps restant", "F11 : plein écran"}));
    // T, D, C and B stand in this rule but not in the held rule below. A changed effect in the
    // command table can therefore change one sentence and leave the other as it is.
    EXPECT_EQ(legend.counting_rule,
              "Décompte en cours : Gauche/Droite, S, G, N, W, T, A, D, C et B refusés");
    EXPECT_EQ(legend.held_rule,
              "Séance en cours : Gauche/Droite refusés, S, G, N, W et A demandent d'abord");
}

// Every command says what it does to a run, and those that need one say
// what they are for.
TEST(Keys, EveryCommandStatesItsEffectOnTheRun) {
    for (const CommandInfo& c : commands()) {
        SCOPED_TRACE(c.command);
        const bool needs_what = c.effect == RunEffect::Window ||
                                c.effect == RunEffect::ChangesRun ||
                                c.effect == RunEffect::SwitchesScenario;
        // This works both ways: a missing text fails where the effect needs one, and so does a
        // text that no effect calls for.
        EXPECT_EQ(c.what != nullptr, needs_what);
    }
}

TEST(Keys, EveryCommandHasItsOwnKeys) {
    // One set serves the whole table, so it catches a key repeated within a command as well as one
    // shared by two commands.
    std::set<std::uint32_t> seen;
    for (const CommandInfo& c : commands()) {
        SCOPED_TRACE(c.command);
        // Zero marks an unused slot and is skipped below. The first slot must be filled, or a
        // command without keys would pass.
        EXPECT_NE(c.keys[0], 0u);
        for (std::uint32_t k : c.keys)
            if (k != 0) {
                EXPECT_TRUE(seen.insert(k).second) << "a key bound twice: " << k;
            }
        // Addresses are compared, so command_info must return the table's own entry and not a
        // copy. A second row for the same command would fail here too.
        EXPECT_EQ(command_info(c.command), &c);
        // Code that calls run from the table has to expect null for CmdFullScreen.
        EXPECT_EQ(c.run == nullptr, c.command == CmdFullScreen) << "only F11 is the window's";
    }
}

TEST(HeldKeys, APressOfAHeldKeyIsARepeatUntilItIsReleased) {
    HeldKeys keys;
    EXPECT_FALSE(keys.press(36)); // Return
    EXPECT_TRUE(keys.press(36));
    EXPECT_TRUE(keys.press(36));
    EXPECT_FALSE(keys.press(65)) << "another key is a press of its own";
    keys.release(36);
    EXPECT_FALSE(keys.press(36));
    // Releasing a key that is not held must change nothing: 65 is still down, so its next press
    // counts as a repeat.
    keys.release(99); // never pressed here
    EXPECT_TRUE(keys.press(65));
}

TEST(HeldKeys, AQuestionIgnoresAKeyHeldSinceBeforeItAppeared) {
    HeldKeys keys;
    keys.press(36); // the Return that asks the question
    keys.press(9);
    // This must be a copy: a reference would follow the later presses and no longer show the
    // moment the question appeared.
    const auto appeared = keys.held;
    keys.press(36); // repeats
    EXPECT_TRUE(HeldKeys::held_since(appeared, keys, 36));
    EXPECT_FALSE(HeldKeys::held_since(appeared, keys, 65)) << "pressed after";
    keys.release(36);
    EXPECT_FALSE(HeldKeys::held_since(appeared, keys, 36));
    keys.press(36); // a fresh press answers
    // Code 36 is down again, as it was in the snapshot, yet the answer is false. The held state
    // must therefore tell one press from another and not just record which codes are down.
    EXPECT_FALSE(HeldKeys::held_since(appeared, keys, 36));
    EXPECT_TRUE(HeldKeys::held_since(appeared, keys, 9));
}

TEST(HeldKeys, TheKeyboardCorrectsWhatWasMissed) {
    HeldKeys keys;
    keys.press(36);
    keys.press(65);
    // Return was released while another program had the focus; Escape went
    // down there and is still held.
    const std::set<std::uint32_t> down = {65, 9};
    // The lambda plays the keyboard's answer for each code. Afterwards 36 is dropped, 65 stays,
    // and 9 is added although press() never saw it.
    keys.resync([&](std::uint32_t c) { return down.count(c) > 0; }, 8, 255);
    EXPECT_FALSE(keys.press(36));
    EXPECT_TRUE(keys.press(65));
    EXPECT_TRUE(keys.press(9)) << "its repeats answer nothing";
}

} // namespace
} // namespace tempiro::test
