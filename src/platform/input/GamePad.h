#pragma once
// The game pad's sticks, triggers and buttons, by the names SDL's game-controller layer gives
// them ("leftx", "righttrigger", "a", "leftshoulder", ...). The input settings name them this
// way, and the window backend feeds their raw values into kz::Input.
#include <optional>
#include <string_view>

namespace kz {

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Misc1, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    Count
};

inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

std::string_view padAxisName(PadAxis axis);
std::optional<PadAxis> padAxisFromName(std::string_view name);
std::string_view padButtonName(PadButton button);
std::optional<PadButton> padButtonFromName(std::string_view name);

}  // namespace kz
