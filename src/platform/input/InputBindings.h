#pragma once
// The input settings: which keys, mouse buttons and game-pad controls move each named axis and
// press each named button. They are data (content/input.json), read once at start:
//
//   {
//     "axes": [
//       {"name": "Horizontal", "bindings": [
//         {"negative": ["A", "Left"], "positive": ["D", "Right"], "sensitivity": 3, "gravity": 3, "snap": true},
//         {"axis": "pad:leftx", "deadZone": 0.2}]},
//       {"name": "Fire1", "bindings": [{"positive": ["LeftControl", "mouse:left", "pad:a"]}]}
//     ],
//     "padKeys": {"a": "Return", "back": "Escape"}
//   }
//
// An axis has one or more bindings; it reads the binding with the largest magnitude (the first
// one on a tie), so keys and a stick never add up beyond full deflection.
//
// A button binding lists what pushes the axis to -1 ("negative") and to +1 ("positive"): key
// names as in Keys.h, "mouse:left" / "right" / "middle" / "x1" / "x2", or "pad:" and an SDL
// game-controller button name ("pad:a", "pad:leftshoulder"). A trigger works as a button too
// ("pad:righttrigger", "pad:lefttrigger"): held while it is pulled at least half way. Its value moves towards its target
// at "sensitivity" units a second (default 3) and back to 0 at "gravity" units a second once
// nothing is held (default 3; 0 keeps the value where it was). With "snap" a reversal starts
// from 0 at once. Read as a named button (Input::getButton) an axis is held while any of its
// "positive" inputs is.
//
// An analog binding reads one "axis": "pad:" and an SDL game-controller axis name ("pad:leftx",
// "pad:righttrigger"; sticks read -1..1 with +y pointing down, triggers 0..1), or "mouse:x",
// "mouse:y" (pointer movement this frame, pixels, +y up) or "mouse:wheel". Its value is the
// input times "sensitivity" (default 1); pad values inside "deadZone" (0..1, default 0) read 0,
// and the rest is rescaled so full deflection still reads 1. Pad values are limited to -1..1.
//
// "invert" (any binding, default false) negates it. "padKeys" makes pad buttons also press a
// key, for code that reads keys (the menus' escape key, the widgets' submit on Return).
#include "platform/input/GamePad.h"
#include "platform/input/Keys.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kz {

inline constexpr int kMouseButtonCount = 5;  // left, right, middle, x1, x2

// Something that is pressed: a key, a mouse button, a pad button or a pad trigger pulled half way.
struct InputButton {
    enum class Kind { Key, Mouse, Pad, PadTrigger };
    Kind kind = Kind::Key;
    int index = 0;  // a Key, a mouse button 0..4, a PadButton, a PadAxis (LeftTrigger or RightTrigger)
    bool operator==(const InputButton&) const = default;
};

// Something that reads a value: a pad stick or trigger, the pointer's movement, the wheel.
struct InputAnalog {
    enum class Kind { Pad, MouseX, MouseY, Wheel };
    Kind kind = Kind::Pad;
    PadAxis axis = PadAxis::LeftX;  // Kind::Pad
    bool operator==(const InputAnalog&) const = default;
};

struct InputBinding {
    std::vector<InputButton> negative, positive;  // a button binding
    std::optional<InputAnalog> analog;            // or an analog one
    float sensitivity = 3;
    float gravity = 3;
    float deadZone = 0;
    bool snap = false;
    bool invert = false;

    bool isAnalog() const { return analog.has_value(); }
};

struct InputAxis {
    std::string name;
    std::vector<InputBinding> bindings;
};

struct InputBindings {
    std::vector<InputAxis> axes;                       // names are unique
    std::vector<std::pair<PadButton, Key>> padKeys;    // in file order

    const InputAxis* find(std::string_view name) const;
};

// How a button or analog input is written in the settings ("W", "mouse:left", "pad:a", "pad:leftx").
std::string inputButtonName(const InputButton& button);
std::optional<InputButton> inputButtonFromName(std::string_view name);
std::string inputAnalogName(const InputAnalog& analog);
std::optional<InputAnalog> inputAnalogFromName(std::string_view name);

// Parses the settings. On failure `out` is unchanged and `error` is "line: what" (or
// "line:column: what" for a text that is not JSON).
bool parseInputBindings(std::string_view text, InputBindings& out, std::string& error);
// Reads a settings file; errors start with the file name.
bool loadInputBindings(const std::filesystem::path& file, InputBindings& out, std::string& error);

}  // namespace kz
