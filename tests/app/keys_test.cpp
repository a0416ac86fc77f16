// Which key presses of the main window run a command, and which presses are
// the keyboard's auto-repeat.
#include <gtest/gtest.h>
#include <set>

#include "app/keys.h"

namespace tempiro::test {
namespace {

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
            SCOPED_TRACE(std::to_string(key) + " state " + std::to_string(state));
            EXPECT_EQ(command_for_key(key, state, false), command);
        }
}

TEST(Keys, AModifierMakesItAnotherKey) {
    const std::uint32_t modifiers[] = {
        keymod::Shift, keymod::Control, keymod::Alt,
        keymod::Mod4,  keymod::Mod5,    keymod::Super,
        keymod::Hyper, keymod::Meta,    keymod::Shift | keymod::Lock};
    for (std::uint32_t key : {std::uint32_t{'S'}, std::uint32_t{'s'}, keysym::Space, keysym::Return,
                              keysym::Escape, keysym::Up})
        for (std::uint32_t m : modifiers) {
            SCOPED_TRACE(std::to_string(key) + " modifier " + std::to_string(m));
            EXPECT_EQ(command_for_key(key, m, false), CmdNone);
        }
}

TEST(Keys, OnlyTheArrowsRepeat) {
    for (std::uint32_t key : {keysym::Up, keysym::Down, keysym::Left, keysym::Right})
        EXPECT_EQ(command_for_key(key, 0, true), command_for_key(key, 0, false));
    for (std::uint32_t key : {keysym::Space, keysym::Return, keysym::KeypadEnter, keysym::Escape,
                              std::uint32_t{'m'}, std::uint32_t{'T'}}) {
        SCOPED_TRACE(key);
        EXPECT_NE(command_for_key(key, 0, false), CmdNone);
        EXPECT_EQ(command_for_key(key, 0, true), CmdNone);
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
    keys.release(99); // never pressed here
    EXPECT_TRUE(keys.press(65));
}

TEST(HeldKeys, AQuestionIgnoresAKeyHeldSinceBeforeItAppeared) {
    HeldKeys keys;
    keys.press(36); // the Return that asks the question
    keys.press(9);
    const auto appeared = keys.held;
    keys.press(36); // repeats
    EXPECT_TRUE(HeldKeys::held_since(appeared, keys, 36));
    EXPECT_FALSE(HeldKeys::held_since(appeared, keys, 65)) << "pressed after";
    keys.release(36);
    EXPECT_FALSE(HeldKeys::held_since(appeared, keys, 36));
    keys.press(36); // a fresh press answers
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
    keys.resync([&](std::uint32_t c) { return down.count(c) > 0; }, 8, 255);
    EXPECT_FALSE(keys.press(36));
    EXPECT_TRUE(keys.press(65));
    EXPECT_TRUE(keys.press(9)) << "its repeats answer nothing";
}

} // namespace
} // namespace tempiro::test
