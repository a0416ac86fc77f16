#include "app/keys.h"

namespace tempiro {

Command command_for_key(std::uint32_t keyval, std::uint32_t state, bool repeated) {
    constexpr std::uint32_t kModifiers = keymod::Shift | keymod::Control | keymod::Alt |
                                         keymod::Mod4 | keymod::Mod5 | keymod::Super |
                                         keymod::Hyper | keymod::Meta;
    if (state & kModifiers) return CmdNone;
    Command command = CmdNone;
    switch (keyval) {
    case keysym::Up:
        return CmdUp;
    case keysym::Down:
        return CmdDown;
    case keysym::Left:
        return CmdLeft;
    case keysym::Right:
        return CmdRight;
    case 's':
    case 'S':
        command = CmdChooser;
        break;
    case 'n':
    case 'N':
        command = CmdNew;
        break;
    case 't':
    case 'T':
        command = CmdTools;
        break;
    case 'a':
    case 'A':
        command = CmdAdmin;
        break;
    case 'm':
    case 'M':
        command = CmdMute;
        break;
    case 'g':
    case 'G':
        command = CmdManager;
        break;
    case 'i':
    case 'I':
        command = CmdMemo;
        break;
    case 'w':
    case 'W':
        command = CmdWizard;
        break;
    case keysym::Space:
        command = CmdStartPause;
        break;
    case keysym::Return:
    case keysym::KeypadEnter:
        command = CmdReset;
        break;
    case keysym::Escape:
        command = CmdQuit;
        break;
    default:
        return CmdNone;
    }
    // Held a little too long, a key would start and pause a bath, ask and
    // answer its own question, or open and close a window.
    return repeated ? CmdNone : command;
}

bool HeldKeys::press(std::uint32_t code) {
    if (held.count(code)) return true;
    held[code] = ++serial;
    return false;
}

void HeldKeys::release(std::uint32_t code) {
    held.erase(code);
}

bool HeldKeys::held_since(const std::map<std::uint32_t, std::uint64_t>& snapshot,
                          const HeldKeys& now, std::uint32_t code) {
    const auto before = snapshot.find(code);
    const auto still = now.held.find(code);
    return before != snapshot.end() && still != now.held.end() && before->second == still->second;
}

} // namespace tempiro
