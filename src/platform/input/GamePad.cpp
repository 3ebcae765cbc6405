/*
 * Converts pad axes and buttons to and from text names, where an enum value is the index into its
 * name table. Lookups by name compare the exact spelling, case included, and give nullopt when
 * nothing matches; lookups by value give an empty name when out of range, Count included.
 */
#include "platform/input/GamePad.h"

namespace kz {

namespace {
// In enum order.
constexpr std::string_view kAxisNames[kPadAxisCount] = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                        "righttrigger"};
// The order must follow PadButton. A list that is too short still compiles, and its missing tail
// becomes empty names.
constexpr std::string_view kButtonNames[kPadButtonCount] = {
    "a",          "b",         "x",       "y",      "back",    "guide",         "start",
    "leftstick",  "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
    "dpright",    "misc1",     "paddle1", "paddle2", "paddle3", "paddle4",     "touchpad"};
}  // namespace

std::string_view padAxisName(PadAxis axis) {
    const int i = static_cast<int>(axis);
    return i >= 0 && i < kPadAxisCount ? kAxisNames[i] : "";
}

std::optional<PadAxis> padAxisFromName(std::string_view name) {
    for (int i = 0; i < kPadAxisCount; ++i)
        if (name == kAxisNames[i]) return static_cast<PadAxis>(i);
    return std::nullopt;
}

std::string_view padButtonName(PadButton button) {
    const int i = static_cast<int>(button);
    return i >= 0 && i < kPadButtonCount ? kButtonNames[i] : "";
}

std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (int i = 0; i < kPadButtonCount; ++i)
        if (name == kButtonNames[i]) return static_cast<PadButton>(i);
    return std::nullopt;
}

}  // namespace kz
