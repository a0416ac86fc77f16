/*
 * Numbers each fresh key press, so a hold can be told from a later one.
 */
#include "app/keys.h"

namespace tempiro {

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
    // A key held as 5, released and pressed again as 6 is in both maps, yet gives false.
    return before != snapshot.end() && still != now.held.end() && before->second == still->second;
}

} // namespace tempiro
