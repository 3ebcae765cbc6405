/*
 * Turns the JSON text of the input settings into an InputBindings value, and converts single
 * inputs to and from their written names. loadInputBindings reads the file and hands its text to
 * parseInputBindings, which walks the document with a Reader: axis calls binding, and binding
 * calls buttons, number and flag. Each check carries a JSON pointer to the value it looks at, so a
 * fault is reported with its line. The first fault ends the walk, and the caller's settings are
 * replaced only once the whole document has passed.
 */
#include "platform/input/InputBindings.h"

#include "platform/data/DataFile.h"
#include "platform/data/JsonText.h"

#include <cmath>

namespace kz {

namespace {

// The position in this table is the index stored in InputButton, so "right" is 1. Reordering the
// names would change which button a setting means.
constexpr std::string_view kMouseButtonNames[kMouseButtonCount] = {"left", "right", "middle", "x1", "x2"};

// Collects the first fault with the line it is on.
class Reader {
public:
    // Keeps a reference, so the document must outlive the Reader.
    explicit Reader(const JsonDocument& doc) : doc_(doc) {}

    // Returns false so that a check can report and leave in one statement. A second call would
    // overwrite error; the first fault survives because callers return as soon as a check fails.
    bool fail(const std::string& pointer, const std::string& what) {
        error = std::to_string(doc_.lineOf(pointer)) + ": " + what;
        return false;
    }

    bool number(const Json& j, const std::string& pointer, const std::string& what, float& out) {
        if (!j.is_number()) return fail(pointer, what + " must be a number");
        out = j.get<float>();
        // Tested after the conversion because a number too large for a float, such as 1e39, only
        // becomes infinite there. By now out is already written, even on failure.
        if (!std::isfinite(out)) return fail(pointer, what + " must be a finite number");
        return true;
    }

    bool flag(const Json& j, const std::string& pointer, const std::string& what, bool& out) {
        if (!j.is_boolean()) return fail(pointer, what + " must be true or false");
        out = j.get<bool>();
        return true;
    }

    // Appends to out in list order. An empty list passes, so "positive": [] still makes a valid
    // button binding that nothing presses.
    bool buttons(const Json& j, const std::string& pointer, const std::string& what, std::vector<InputButton>& out) {
        if (!j.is_array()) return fail(pointer, what + " must be a list of inputs");
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string p = pointer + "/" + std::to_string(i);
            if (!j[i].is_string()) return fail(p, what + ": an input is a name such as \"W\", \"mouse:left\" or \"pad:a\"");
            const std::string name = j[i].get<std::string>();
            auto b = inputButtonFromName(name);
            if (!b)
                return fail(p, what + ": unknown input \"" + name +
                                   "\" (a key such as W or Escape, mouse:left/right/middle/x1/x2, pad: and a "
                                   "game-controller button such as pad:a or pad:leftshoulder, or pad:lefttrigger / "
                                   "pad:righttrigger)");
            out.push_back(*b);
        }
        return true;
    }

    bool binding(const Json& j, const std::string& pointer, const std::string& axis, InputBinding& out) {
        const std::string what = "axis \"" + axis + "\"";
        if (!j.is_object()) return fail(pointer, what + ": a binding is an object");
        const bool analog = j.contains("axis");
        const bool digital = j.contains("negative") || j.contains("positive");
        // Equal means both kinds at once or neither, so an empty object is refused here too. From
        // here on, analog alone decides which settings are allowed.
        if (analog == digital)
            return fail(pointer, what + ": a binding has either \"axis\" (analog) or \"negative\"/\"positive\" (buttons)");
        out = InputBinding{};
        // InputBinding starts at 3, the default for buttons, while analog inputs default to 1.
        // This must come before the loop, or it would overwrite a sensitivity read from the
        // settings.
        if (analog) out.sensitivity = 1;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // Escaped because "/" and "~" have a meaning of their own in a JSON pointer, and an
            // unknown key may contain them.
            const std::string p = pointer + "/" + pointerEscape(key);
            const Json& v = it.value();
            bool ok = true;
            if (key == "negative" || key == "positive") {
                ok = buttons(v, p, what + " \"" + key + "\"", key == "negative" ? out.negative : out.positive);
            } else if (key == "axis") {
                if (!v.is_string()) return fail(p, what + ": \"axis\" names an analog input such as \"pad:leftx\"");
                out.analog = inputAnalogFromName(v.get<std::string>());
                if (!out.analog)
                    return fail(p, what + ": unknown analog input \"" + v.get<std::string>() +
                                       "\" (pad:leftx, pad:lefty, pad:rightx, pad:righty, pad:lefttrigger, "
                                       "pad:righttrigger, mouse:x, mouse:y, mouse:wheel)");
            } else if (key == "sensitivity") {
                ok = number(v, p, what + " \"sensitivity\"", out.sensitivity);
                if (ok && out.sensitivity <= 0) return fail(p, what + " \"sensitivity\" must be above 0");
            } else if (key == "gravity" && !analog) {
                // On an analog binding "gravity" and "snap" fail their conditions and end in the
                // unknown-setting error, as "deadZone" does on a button binding.
                ok = number(v, p, what + " \"gravity\"", out.gravity);
                if (ok && out.gravity < 0) return fail(p, what + " \"gravity\" must be 0 or more");
            } else if (key == "snap" && !analog) {
                ok = flag(v, p, what + " \"snap\"", out.snap);
            } else if (key == "deadZone" && analog) {
                ok = number(v, p, what + " \"deadZone\"", out.deadZone);
                // 1 itself is excluded because the travel beyond the dead zone is rescaled to full
                // deflection, and at 1 no travel would be left.
                if (ok && (out.deadZone < 0 || out.deadZone >= 1))
                    return fail(p, what + " \"deadZone\" must be at least 0 and below 1");
            } else if (key == "invert") {
                ok = flag(v, p, what + " \"invert\"", out.invert);
            } else {
                return fail(p, what + ": unknown setting \"" + key + "\" for " +
                                   (analog ? "an analog binding (axis, sensitivity, deadZone, invert)"
                                           : "a button binding (negative, positive, sensitivity, gravity, snap, invert)"));
            }
            // The helper that failed has already set error, so there is nothing to add here.
            if (!ok) return false;
        }
        return true;
    }

    bool axis(const Json& j, const std::string& pointer, InputAxis& out) {
        if (!j.is_object()) return fail(pointer, "an axis is an object {\"name\": ..., \"bindings\": [...]}");
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            return fail(pointer, "an axis needs a \"name\"");
        // Taken before the remaining checks so that their messages can quote the axis by name.
        out.name = j["name"].get<std::string>();
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "name" && it.key() != "bindings")
                return fail(pointer + "/" + pointerEscape(it.key()),
                            "axis \"" + out.name + "\": unknown setting \"" + it.key() + "\" (name, bindings)");
        const std::string p = pointer + "/bindings";
        if (!j.contains("bindings") || !j["bindings"].is_array() || j["bindings"].empty())
            return fail(p, "axis \"" + out.name + "\" needs a list of \"bindings\"");
        const Json& list = j["bindings"];
        // Sized first so that binding fills each element in place. A failure leaves the list half
        // filled, which does no harm because parseInputBindings then drops its local result.
        out.bindings.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!binding(list[i], p + "/" + std::to_string(i), out.name, out.bindings[i])) return false;
        return true;
    }

    bool padKeys(const Json& j, const std::string& pointer, std::vector<std::pair<PadButton, Key>>& out) {
        if (!j.is_object()) return fail(pointer, "\"padKeys\" maps pad button names to key names");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string p = pointer + "/" + pointerEscape(it.key());
            // The name is looked up as written, with no "pad:" prefix removed as in bindings: the
            // settings write "a" here, not "pad:a".
            auto button = padButtonFromName(it.key());
            if (!button) return fail(p, "\"padKeys\": unknown game-controller button \"" + it.key() + "\"");
            if (!it.value().is_string()) return fail(p, "\"padKeys\": the key is a name such as \"Escape\"");
            // keyFromName does not know "None", so a pad button cannot be mapped to no key.
            auto key = keyFromName(it.value().get<std::string>());
            if (!key) return fail(p, "\"padKeys\": unknown key \"" + it.value().get<std::string>() + "\"");
            out.emplace_back(*button, *key);
        }
        return true;
    }

    std::string error;

private:
    const JsonDocument& doc_;
};

}  // namespace

// Exact, case-sensitive match from the front of the list. The pointer refers into axes, so it must
// not be kept once the vector is changed or replaced.
const InputAxis* InputBindings::find(std::string_view name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

std::string inputButtonName(const InputButton& b) {
    switch (b.kind) {
        case InputButton::Kind::Key: return std::string(keyName(static_cast<Key>(b.index)));
        case InputButton::Kind::Mouse:
            // An index outside the table gives "mouse:?" instead of reading past the array;
            // inputButtonFromName does not accept that text.
            return b.index >= 0 && b.index < kMouseButtonCount ? "mouse:" + std::string(kMouseButtonNames[b.index])
                                                               : "mouse:?";
        case InputButton::Kind::Pad: return "pad:" + std::string(padButtonName(static_cast<PadButton>(b.index)));
        case InputButton::Kind::PadTrigger: return "pad:" + std::string(padAxisName(static_cast<PadAxis>(b.index)));
    }
    return "?";
}

// The prefix picks the kind, and a name without one is a key. "mouse:right" gives {Mouse, 1},
// while "right" is looked up as a key and fails, since the key is spelled "Right".
std::optional<InputButton> inputButtonFromName(std::string_view name) {
    if (name.starts_with("mouse:")) {
        name.remove_prefix(6);
        for (int i = 0; i < kMouseButtonCount; ++i)
            if (name == kMouseButtonNames[i]) return InputButton{InputButton::Kind::Mouse, i};
        return std::nullopt;
    }
    if (name.starts_with("pad:")) {
        if (auto b = padButtonFromName(name.substr(4))) return InputButton{InputButton::Kind::Pad, static_cast<int>(*b)};
        // Among the axes only the two triggers count as something pressed, so "pad:leftx" gives
        // nullopt here. An empty optional equals neither trigger, so *a is read only when it holds
        // a value.
        auto a = padAxisFromName(name.substr(4));
        if (a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger)
            return InputButton{InputButton::Kind::PadTrigger, static_cast<int>(*a)};
        return std::nullopt;
    }
    auto k = keyFromName(name);
    if (!k) return std::nullopt;
    // "Back" arrives here as Key::Escape, so inputButtonName writes it out again as "Escape".
    return InputButton{InputButton::Kind::Key, static_cast<int>(*k)};
}

std::string inputAnalogName(const InputAnalog& a) {
    switch (a.kind) {
        case InputAnalog::Kind::Pad: return "pad:" + std::string(padAxisName(a.axis));
        case InputAnalog::Kind::MouseX: return "mouse:x";
        case InputAnalog::Kind::MouseY: return "mouse:y";
        case InputAnalog::Kind::Wheel: return "mouse:wheel";
    }
    return "?";
}

// The mouse kinds leave axis at its default, which keeps two equal mouse inputs equal under
// operator==.
std::optional<InputAnalog> inputAnalogFromName(std::string_view name) {
    if (name == "mouse:x") return InputAnalog{InputAnalog::Kind::MouseX};
    if (name == "mouse:y") return InputAnalog{InputAnalog::Kind::MouseY};
    if (name == "mouse:wheel") return InputAnalog{InputAnalog::Kind::Wheel};
    if (name.starts_with("pad:"))
        if (auto a = padAxisFromName(name.substr(4))) return InputAnalog{InputAnalog::Kind::Pad, *a};
    return std::nullopt;
}

bool parseInputBindings(std::string_view text, InputBindings& out, std::string& error) {
    JsonDocument doc;
    if (!parseJsonText(text, doc, error)) return false;
    Reader r(doc);
    const Json& j = doc.value;
    // Filled apart from out, so a fault halfway through leaves the caller's settings as they were.
    InputBindings result;
    // Shared way out. Its argument is evaluated before the body runs, so a call such as
    // done(r.fail(...)) has set r.error by the time it is copied.
    auto done = [&](bool ok) {
        if (!ok) {
            error = r.error;
            return false;
        }
        out = std::move(result);
        return true;
    };
    if (!j.is_object() || !j.contains("axes") || !j["axes"].is_array())
        return done(r.fail("", "expected {\"axes\": [...], \"padKeys\": {...}}"));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "axes" && it.key() != "padKeys")
            return done(r.fail("/" + pointerEscape(it.key()), "unknown setting \"" + it.key() + "\" (axes, padKeys)"));
    const Json& axes = j["axes"];
    result.axes.resize(axes.size());
    for (size_t i = 0; i < axes.size(); ++i) {
        const std::string p = "/axes/" + std::to_string(i);
        if (!r.axis(axes[i], p, result.axes[i])) return done(false);
        // Compares with the axes read so far. find returns the first match, so a second axis of
        // the same name could never be reached through it.
        for (size_t k = 0; k < i; ++k)
            if (result.axes[k].name == result.axes[i].name)
                return done(r.fail(p, "the axis \"" + result.axes[i].name + "\" is defined twice"));
    }
    // "padKeys" is optional; without it the list stays empty.
    if (j.contains("padKeys") && !r.padKeys(j["padKeys"], "/padKeys", result.padKeys)) return done(false);
    return done(true);
}

bool loadInputBindings(const std::filesystem::path& file, InputBindings& out, std::string& error) {
    std::string text, why;
    if (!readDataFile(file, text, why)) {
        error = "cannot open the input settings " + file.string() + ": " + why;
        return false;
    }
    if (!parseInputBindings(text, out, error)) {
        // No space after the colon, because error already starts with the line: "input.json:12:
        // ...".
        error = file.string() + ":" + error;
        return false;
    }
    return true;
}

}  // namespace kz
