/*
 * Stands between GDK and GTK: on_event notes key presses and releases in one shared HeldKeys, then
 * passes the event on. The code, time and repeat flag of the latest press are kept beside it, so
 * that key_event_repeated can answer for the event a widget is handling. When a window gains the
 * focus, the held keys are read afresh from the X server.
 */
#include "ui/key_events.h"

#include <gdk/gdkx.h>

namespace tempiro {

// The program's own key constants are compared with GDK's directly, so a difference stops the
// build here.
static_assert(keysym::Space == GDK_KEY_space && keysym::Return == GDK_KEY_Return &&
              keysym::KeypadEnter == GDK_KEY_KP_Enter && keysym::Escape == GDK_KEY_Escape &&
              keysym::Left == GDK_KEY_Left && keysym::Up == GDK_KEY_Up &&
              keysym::Right == GDK_KEY_Right && keysym::Down == GDK_KEY_Down);
static_assert(keymod::Shift == GDK_SHIFT_MASK && keymod::Lock == GDK_LOCK_MASK &&
              keymod::Control == GDK_CONTROL_MASK && keymod::Alt == GDK_MOD1_MASK &&
              keymod::NumLock == GDK_MOD2_MASK && keymod::Mod3 == GDK_MOD3_MASK &&
              keymod::Mod4 == GDK_MOD4_MASK && keymod::Mod5 == GDK_MOD5_MASK &&
              keymod::Super == GDK_SUPER_MASK && keymod::Hyper == GDK_HYPER_MASK &&
              keymod::Meta == GDK_META_MASK);

namespace {

struct KeyTracking {
    HeldKeys keys;
    // The press being dispatched.
    guint16 code = 0;
    guint32 time = 0;
    bool repeated = false;
};

KeyTracking& tracking() {
    static KeyTracking t;
    return t;
}

// Releases that went to another program leave keys marked as held: when one
// of our windows gets the focus, the keyboard says which keys are down.
void resync_with_keyboard() {
    GdkDisplay* display = gdk_display_get_default();
    // XQueryKeymap exists on X11 only; on another display the held keys stay as they were.
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    char down[32] = {};
    XQueryKeymap(GDK_DISPLAY_XDISPLAY(display), down);
    tracking().keys.resync(
        [&down](std::uint32_t code) {
            // One bit per key code: code 38 is bit 6 of byte 4.
            return code < 256 && ((static_cast<unsigned char>(down[code / 8]) >> (code % 8)) & 1);
        },
        8, 255);
}

void on_event(GdkEvent* event, gpointer) {
    KeyTracking& t = tracking();
    switch (event->type) {
    case GDK_KEY_PRESS:
        t.code = event->key.hardware_keycode;
        t.time = event->key.time;
        t.repeated = t.keys.press(event->key.hardware_keycode);
        break;
    case GDK_KEY_RELEASE:
        t.keys.release(event->key.hardware_keycode);
        break;
    case GDK_FOCUS_CHANGE:
        if (event->focus_change.in) resync_with_keyboard();
        break;
    default:
        break;
    }
    // This handler replaces GTK's own, so without this call no widget would receive events. It
    // comes last so that widgets find the press already recorded.
    gtk_main_do_event(event);
}

} // namespace

void install_key_tracking() {
    gdk_event_handler_set(on_event, nullptr, nullptr);
}

bool key_event_repeated(const GdkEventKey* event) {
    const KeyTracking& t = tracking();
    // An event that is not the latest recorded press counts as not repeated.
    return event->type == GDK_KEY_PRESS && event->hardware_keycode == t.code &&
           event->time == t.time && t.repeated;
}

HeldKeys& held_keys() {
    return tracking().keys;
}

} // namespace tempiro
