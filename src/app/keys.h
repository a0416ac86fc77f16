#pragma once
// The keyboard as the main window reads it: key symbols and modifier bits
// as X numbers them, and which presses of a key are fresh. The GTK side
// hands over the key's symbol, modifier state and hardware code, so the
// rules live here, without GTK. What each key asks for is app/commands.
#include <cstdint>
#include <map>

namespace tempiro {

// Key symbols as the X server (and GDK) numbers them.
namespace keysym {
constexpr std::uint32_t Space = 0x20;
constexpr std::uint32_t Return = 0xff0d;
constexpr std::uint32_t KeypadEnter = 0xff8d;
constexpr std::uint32_t Escape = 0xff1b;
constexpr std::uint32_t Left = 0xff51;
constexpr std::uint32_t Up = 0xff52;
constexpr std::uint32_t Right = 0xff53;
constexpr std::uint32_t Down = 0xff54;
constexpr std::uint32_t F11 = 0xffc8;
} // namespace keysym

// Modifier bits of a key event's state, as X (and GDK) numbers them.
namespace keymod {
constexpr std::uint32_t Shift = 1u << 0;
constexpr std::uint32_t Lock = 1u << 1; // Caps Lock: "s" arrives as "S"
constexpr std::uint32_t Control = 1u << 2;
constexpr std::uint32_t Alt = 1u << 3;     // Mod1
constexpr std::uint32_t NumLock = 1u << 4; // Mod2
constexpr std::uint32_t Mod3 = 1u << 5;
constexpr std::uint32_t Mod4 = 1u << 6; // usually Super
constexpr std::uint32_t Mod5 = 1u << 7; // usually AltGr
constexpr std::uint32_t Super = 1u << 26;
constexpr std::uint32_t Hyper = 1u << 27;
constexpr std::uint32_t Meta = 1u << 28;
} // namespace keymod

// The keys held down, by hardware code, each with the serial of the press
// that started the hold. A press of a key already held is the keyboard's
// auto-repeat. Questions remember the serials when they appear and ignore a
// key held since then.
struct HeldKeys {
    std::map<std::uint32_t, std::uint64_t> held;
    std::uint64_t serial = 0;

    // True when the press is an auto-repeat of a key already held.
    bool press(std::uint32_t code);
    void release(std::uint32_t code);
    // The keys really down, from the keyboard itself, after events may have
    // gone elsewhere (another program had the focus).
    template <class IsDown> void resync(IsDown is_down, std::uint32_t first, std::uint32_t last) {
        for (auto it = held.begin(); it != held.end();)
            it = is_down(it->first) ? std::next(it) : held.erase(it);
        for (std::uint32_t code = first; code <= last; ++code)
            if (is_down(code) && !held.count(code)) held[code] = ++serial;
    }
    // True when code has been held without a break since before the snapshot.
    static bool held_since(const std::map<std::uint32_t, std::uint64_t>& snapshot,
                           const HeldKeys& now, std::uint32_t code);
};

} // namespace tempiro
