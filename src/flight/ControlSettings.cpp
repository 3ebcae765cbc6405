/*
 * The layout, with its keys, defaults and ranges, is loaded from the content folder and cached;
 * reading and storing a choice both go through it. Values are clamped on the way in and on the way
 * out, so a stored value that no longer fits a changed range is still brought into it. An empty
 * key or an absent store turns reading into defaults and storing into a no-op.
 */
#include "flight/ControlSettings.h"

#include "platform/core/Log.h"
#include "platform/data/JsonText.h"
#include "platform/data/SceneFiles.h"
#include "platform/store/StoreSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kz {

namespace {

// Fills a copy and moves it to `out` only when every check has passed, so a failed entry leaves
// `out` untouched. The comma in the returns sets the error text and yields false.
bool readSetting(const Json& j, const char* name, ControlSetting& out, std::string& error) {
    if (!j.contains(name) || !j[name].is_object()) return error = std::string("no \"") + name + "\" entry", false;
    const Json& e = j[name];
    if (!e.contains("key") || !e["key"].is_string() || e["key"].get<std::string>().empty())
        return error = std::string("\"") + name + "\" needs a \"key\"", false;
    ControlSetting s = out;  // keeps whether it is whole
    s.key = e["key"].get<std::string>();
    for (auto [field, value] : {std::pair{"default", &s.defaultValue}, std::pair{"min", &s.min}, std::pair{"max", &s.max}}) {
        if (!e.contains(field) || !e[field].is_number())
            return error = std::string("\"") + name + "\" needs a number \"" + field + "\"", false;
        *value = e[field].get<float>();
    }
    // Also rejects a min above max, which std::clamp must not be given.
    if (!(s.min <= s.defaultValue && s.defaultValue <= s.max))
        return error = std::string("\"") + name + "\": the default is outside min .. max", false;
    out = std::move(s);
    return true;
}

ControlLayout loadLayout(const std::filesystem::path& file) {
    const ControlLayout layout;  // the built-in defaults, without keys
    JsonDocument doc;
    std::string error;
    ControlLayout read;
    // All or nothing: the first failing entry ends the chain, and entries already read are dropped
    // with `read`.
    if (readJsonFile(file, doc, error) && doc.value.is_object() &&
        readSetting(doc.value, "sensitivity", read.sensitivity, error) &&
        readSetting(doc.value, "invertVertical", read.invertVertical, error) &&
        readSetting(doc.value, "joystickDeadZone", read.joystickDeadZone, error) &&
        readSetting(doc.value, "steering", read.steering, error))
        return read;
    // Reached without a message when the file parses but its root is not an object.
    if (error.empty()) error = "expected an object of the four control settings";
    log::error("The control settings {} do not load ({}); the controls keep their defaults", file.string(), error);
    return layout;
}

}  // namespace

// NaN would pass through std::clamp unchanged, so values that are not finite become the default.
float ControlSetting::clamp(float v) const { return std::isfinite(v) ? std::clamp(v, min, max) : defaultValue; }

const ControlLayout& controlLayout() {
    static std::filesystem::path loadedFrom;
    static ControlLayout layout;
    static bool loaded = false;
    const ContentLibrary* lib = content();
    const std::filesystem::path file = lib ? lib->dir() / "controls.json" : std::filesystem::path();
    // A failed load is cached as well, so its error is logged once and not on each call. Edits to
    // the file go unnoticed while the folder stays the same. Callers hold a reference to the one
    // static layout, whose contents change when the folder does.
    if (!loaded || file != loadedFrom) {
        layout = file.empty() ? ControlLayout{} : loadLayout(file);
        loadedFrom = file;
        loaded = true;
    }
    return layout;
}

ControlSettings ControlSettings::read() {
    const ControlLayout& l = controlLayout();
    ControlSettings s;
    const bool stored = hasStore();
    auto getFloat = [&](const ControlSetting& c) {
        return c.clamp(stored && !c.key.empty() ? store().getFloat(c.key, c.defaultValue) : c.defaultValue);
    };
    auto getInt = [&](const ControlSetting& c) {
        const int def = static_cast<int>(c.defaultValue);
        // With a range of 0 to 3, a stored 7 becomes 3.
        return static_cast<int>(c.clamp(static_cast<float>(stored && !c.key.empty() ? store().getInt(c.key, def) : def)));
    };
    s.sensitivity = getFloat(l.sensitivity);
    s.invertVertical = getInt(l.invertVertical) != 0;
    s.joystickDeadZone = getFloat(l.joystickDeadZone);
    // The cast itself checks nothing: the range in the layout must match the enumerators, so a new
    // steering source needs its max raised too.
    s.steering = static_cast<SteeringSource>(getInt(l.steering));
    return s;
}

void storeControl(const ControlSetting& setting, float value) {
    if (setting.key.empty() || !hasStore()) return;
    const float v = setting.clamp(value);
    // Rounded because a bare cast would cut 1.9 down to 1.
    if (setting.whole)
        store().setInt(setting.key, static_cast<int>(std::lround(v)));
    else
        store().setFloat(setting.key, v);
}

}  // namespace kz
