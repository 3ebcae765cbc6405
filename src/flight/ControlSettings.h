#pragma once
// The player's control choices from the settings panel's Controls section: pointer sensitivity,
// inverted vertical steering, the on-screen joystick's dead zone and which steering source is
// used. Their settings keys, defaults and ranges are content (content/controls.json), so the
// menu that writes them and the flight code that reads them agree on one list.
#include <string>

namespace kz {

enum class SteeringSource { Auto = 0, Pointer = 1, Joystick = 2, Pad = 3 };

// One choice: where it is stored and what it may be.
struct ControlSetting {
    std::string key;  // empty: not stored (controls.json is missing or broken)
    float defaultValue = 0, min = 0, max = 1;
    bool whole = false;  // stored as an int key, else a float key

    float clamp(float v) const;
};

struct ControlLayout {
    ControlSetting sensitivity{"", 1, 0.25f, 2.5f, false};
    ControlSetting invertVertical{"", 0, 0, 1, true};
    ControlSetting joystickDeadZone{"", 0.1f, 0, 0.5f, false};
    ControlSetting steering{"", 0, 0, 3, true};
};

// The layout of the content folder in use, read once per folder; a missing or broken file is
// logged and gives the built-in defaults without keys (nothing is stored then).
const ControlLayout& controlLayout();

struct ControlSettings {
    float sensitivity = 1;
    bool invertVertical = false;
    float joystickDeadZone = 0.1f;
    SteeringSource steering = SteeringSource::Auto;

    // The stored choices, each clamped into its range (defaults for absent keys).
    static ControlSettings read();
};

// Stores one choice, clamped into its range (whole choices rounded).
void storeControl(const ControlSetting& setting, float value);

}  // namespace kz
