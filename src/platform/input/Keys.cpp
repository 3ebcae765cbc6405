/*
 * Maps Key values to the names used in settings and scripts, and back, through one table indexed
 * by the enum value.
 */
#include "platform/input/Keys.h"

namespace kz {

namespace {
// Must keep the order of enum Key: Key::Space is 3 and so is "Space". A missing entry would shift
// the names after it.
constexpr std::string_view kKeyNames[kKeyCount] = {
    "None", "Escape", "Return", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
}  // namespace

std::string_view keyName(Key key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : "None";
}

std::optional<Key> keyFromName(std::string_view name) {
    // Starts at 1 so that "None" is not accepted as a key.
    for (int i = 1; i < kKeyCount; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    if (name == "Back") return Key::Escape;  // a phone's back button arrives as escape
    return std::nullopt;
}

}  // namespace kz
