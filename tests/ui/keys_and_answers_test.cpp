// The two mappings of the GTK layer that decide what a key press or a
// closed question means, tested without a display.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/keys.h"
#include "ui/dialogs_gtk.h"

namespace tempiro {
namespace {

// Feeds tables of key values and dialog responses to command_for_key and answer_for_response and
// compares what comes back. The two key tests divide the modifier states between them: no modifier
// or Caps Lock alone must still give the command, while the other modifiers listed must suppress
// it. The last test covers the answers, including those for a dialog that ends without a button.
// The key tests pass false as the third argument throughout.
TEST(MainWindowKeys, LettersInBothCasesKeypadEnterAndTheOthers) {
    struct Case {
        guint lower, upper;
        Command command;
    };
    // GDK has separate key values for small and capital letters, so each command needs both.
    const Case letters[] = {
        {GDK_KEY_s, GDK_KEY_S, CmdChooser}, {GDK_KEY_n, GDK_KEY_N, CmdNew},
        {GDK_KEY_t, GDK_KEY_T, CmdTools},   {GDK_KEY_a, GDK_KEY_A, CmdAdmin},
        {GDK_KEY_m, GDK_KEY_M, CmdMute},    {GDK_KEY_g, GDK_KEY_G, CmdManager},
        {GDK_KEY_i, GDK_KEY_I, CmdMemo},    {GDK_KEY_w, GDK_KEY_W, CmdWizard},
    };
    const auto none = static_cast<GdkModifierType>(0);
    for (const auto& c : letters) {
        EXPECT_EQ(command_for_key(c.lower, none, false), c.command) << c.lower;
        // Caps Lock on: the capital letter, with the lock in the state.
        EXPECT_EQ(command_for_key(c.upper, GDK_LOCK_MASK, false), c.command) << c.upper;
        // A small letter can also arrive with the lock bit set, and the bit must not change its
        // command.
        EXPECT_EQ(command_for_key(c.lower, GDK_LOCK_MASK, false), c.command) << c.lower;
    }
    // Return and the keypad's Enter are different key values that share CmdReset. The keypad's
    // space has no such twin: it is among the unknown keys below.
    const std::pair<guint, Command> keys[] = {
        {GDK_KEY_Up, CmdUp},          {GDK_KEY_Down, CmdDown},        {GDK_KEY_Left, CmdLeft},
        {GDK_KEY_Right, CmdRight},    {GDK_KEY_space, CmdStartPause}, {GDK_KEY_Return, CmdReset},
        {GDK_KEY_KP_Enter, CmdReset}, {GDK_KEY_Escape, CmdQuit},
    };
    for (const auto& [key, command] : keys)
        EXPECT_EQ(command_for_key(key, none, false), command) << key;
    // Keys the timer does not know do nothing.
    for (guint key : {GDK_KEY_x, GDK_KEY_F1, GDK_KEY_Tab, GDK_KEY_BackSpace, GDK_KEY_KP_Space})
        EXPECT_EQ(command_for_key(key, none, false), CmdNone) << key;
}

// Crosses six modifier states with eight keys that give a command when pressed alone. Control
// together with Caps Lock is in the list because ignoring the lock bit must not let Control
// through as well.
TEST(MainWindowKeys, ShiftControlAltSuperAndMetaMakeNoCommand) {
    const GdkModifierType modifiers[] = {
        GDK_SHIFT_MASK, GDK_CONTROL_MASK,
        GDK_MOD1_MASK,  GDK_SUPER_MASK,
        GDK_META_MASK,  static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_LOCK_MASK)};
    for (GdkModifierType m : modifiers)
        for (guint key : {GDK_KEY_s, GDK_KEY_S, GDK_KEY_a, GDK_KEY_space, GDK_KEY_Return,
                          GDK_KEY_KP_Enter, GDK_KEY_Escape, GDK_KEY_Up})
            EXPECT_EQ(command_for_key(key, m, false), CmdNone) << key << " with " << m;
}

TEST(GtkDialogAnswers, ButtonsAndTheWindowsCloseButton) {
    struct Case {
        int response;
        Buttons buttons;
        Answer answer;
    };
    // A dialog closed without a choice gives the most cautious answer its buttons offer: No for
    // YesNo, Cancel for YesNoCancel, and Ok where that is the sole button. The same
    // GTK_RESPONSE_DELETE_EVENT therefore has three results, which is why the mapping needs the
    // button set besides the response.
    const Case cases[] = {
        {GTK_RESPONSE_OK, Buttons::Ok, Answer::Ok},
        {GTK_RESPONSE_YES, Buttons::YesNo, Answer::Yes},
        {GTK_RESPONSE_NO, Buttons::YesNo, Answer::No},
        {GTK_RESPONSE_YES, Buttons::YesNoCancel, Answer::Yes},
        {GTK_RESPONSE_NO, Buttons::YesNoCancel, Answer::No},
        {GTK_RESPONSE_CANCEL, Buttons::YesNoCancel, Answer::Cancel},
        // Closed with the window's button or Escape, or the dialog destroyed.
        {GTK_RESPONSE_DELETE_EVENT, Buttons::Ok, Answer::Ok},
        {GTK_RESPONSE_DELETE_EVENT, Buttons::YesNo, Answer::No},
        {GTK_RESPONSE_DELETE_EVENT, Buttons::YesNoCancel, Answer::Cancel},
        {GTK_RESPONSE_NONE, Buttons::YesNo, Answer::No},
        {GTK_RESPONSE_NONE, Buttons::YesNoCancel, Answer::Cancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer_for_response(c.response, c.buttons), c.answer)
            << c.response << " / " << static_cast<int>(c.buttons);
}

} // namespace
} // namespace tempiro
