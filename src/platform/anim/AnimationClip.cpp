/*
 * Turns clip files into immutable, shared clips and evaluates their curves. A load resolves the
 * reference to a file, looks in the cache, and only then reads and parses the text. The parser
 * checks every value as it goes and gives up at the first error, so a clip that comes back has
 * ordered keys, at least one per curve, and times within its length. The pose code relies on those
 * guarantees when it samples.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/anim/AnimFiles.h"
#include "platform/core/FieldTraits.h"

#include <algorithm>
#include <fmt/format.h>
#include <cmath>
#include <map>
#include <set>

namespace kz {

namespace {

// Each entry shares ownership of its clip, so emptying the cache does not pull a clip away from a
// component that still holds its handle.
std::map<std::string, ClipHandle, std::less<>>& clipCache() {
    static std::map<std::string, ClipHandle, std::less<>> cache;
    return cache;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Leaves out as it was on failure. Callers pass in a variable that already holds the default.
bool parseInterpolation(const Json& j, Interpolation& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "linear") out = Interpolation::Linear;
    else if (s == "smooth") out = Interpolation::Smooth;
    else if (s == "step") out = Interpolation::Step;
    else return false;
    return true;
}

// What a key value looks like when the component type is not known to this program.
bool inferValue(const Json& j, AnimValue& out) {
    // The list length picks the kind, so a colour written as [1, 0, 0] is taken as Vec3 here,
    // while "#FF0000" is taken as Color. The pose settles the difference when it binds the curve
    // to the real field.
    if (j.is_boolean()) out = AnimValue::Bool;
    else if (j.is_number()) out = AnimValue::Float;
    else if (j.is_string()) out = AnimValue::Color;
    else if (j.is_array() && j.size() == 2) out = AnimValue::Vec2;
    else if (j.is_array() && j.size() == 3) out = AnimValue::Vec3;
    else if (j.is_array() && j.size() == 4) out = AnimValue::Vec4;
    else return false;
    return true;
}

const char* describeValue(AnimValue v) {
    switch (v) {
        case AnimValue::Float: return "a number";
        case AnimValue::Int: return "an integer";
        case AnimValue::Bool: return "true or false";
        case AnimValue::Vec2: return "a list of 2 numbers";
        case AnimValue::Vec3: return "a list of 3 numbers";
        case AnimValue::Vec4: return "a list of 4 numbers";
        case AnimValue::Color: return "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
        case AnimValue::Euler: return "Euler degrees [x, y, z]";
    }
    return "a value";
}

}  // namespace

// Fills only as many floats as the kind needs and rejects non-finite numbers in the plain numeric
// kinds. May have written some of the floats before it returns false, so the output counts only on
// success.
bool readAnimValue(const Json& j, AnimValue kind, float out[4]) {
    switch (kind) {
        case AnimValue::Float:
        // An Int accepts fractions: 2.5 passes and stays 2.5 between keys, and rounding waits
        // until the pose writes the field.
        case AnimValue::Int:
            if (!j.is_number()) return false;
            out[0] = j.get<float>();
            return std::isfinite(out[0]);
        case AnimValue::Bool:
            if (!j.is_boolean()) return false;
            out[0] = j.get<bool>() ? 1.f : 0.f;
            return true;
        case AnimValue::Color: {
            Color c;
            LoadContext ctx;
            std::string err;
            if (!FieldTraits<Color>::fromJson(c, j, ctx, err)) return false;
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            return true;
        }
        default: {
            // The remaining kinds are plain lists whose length must match the width exactly, so a
            // Vec3 with two or four entries fails.
            const int n = widthOf(kind);
            if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
            for (int i = 0; i < n; ++i) {
                if (!j[i].is_number()) return false;
                out[i] = j[i].get<float>();
                if (!std::isfinite(out[i])) return false;
            }
            return true;
        }
    }
}

namespace {

struct ClipReader : animfile::Reader {
    // Works out what the curve drives and how its values are stored. When the component type is
    // not registered it clears known and leaves the value kind open, and the caller then infers it
    // from the first key.
    bool property(const Json& c, const std::string& ptr, AnimationCurve& curve, bool& known) {
        if (!c.contains("property") || !c["property"].is_string())
            return fail(ptr, "a curve needs a \"property\" name");
        curve.property = c["property"].get<std::string>();
        known = true;
        const std::string& p = curve.property;
        if (p == "localPosition") curve.target = AnimProperty::LocalPosition, curve.value = AnimValue::Vec3;
        else if (p == "localRotation") curve.target = AnimProperty::LocalRotation, curve.value = AnimValue::Euler;
        else if (p == "localScale") curve.target = AnimProperty::LocalScale, curve.value = AnimValue::Vec3;
        else if (p == "active") curve.target = AnimProperty::Active, curve.value = AnimValue::Bool;
        else {
            const size_t dot = p.find('.');
            // Exactly one dot is allowed, with text on both sides: "Panel.width" passes, while
            // "Panel.", ".width" and "Panel.size.x" are refused.
            if (dot == std::string::npos || dot == 0 || dot + 1 == p.size() || p.find('.', dot + 1) != std::string::npos)
                return fail(ptr + "/property",
                            "\"" + p + "\" is not localPosition, localRotation, localScale, active or \"TypeName.field\"");
            curve.target = AnimProperty::Field;
            curve.typeName = p.substr(0, dot);
            curve.fieldName = p.substr(dot + 1);
            // Types of libraries this program does not hold are checked when the clip binds.
            if (const TypeInfo* type = registry().find(curve.typeName)) {
                const FieldInfo* f = type->field(curve.fieldName);
                if (!f || !f->configured)
                    return fail(ptr + "/property", "component " + curve.typeName + " has no field \"" + curve.fieldName + "\"");
                // Sets the value kind as well as testing it, so the keys read later are checked
                // against the field's real type.
                if (!animValueOfFieldKind(f->kind, curve.value))
                    return fail(ptr + "/property", curve.typeName + "." + curve.fieldName + " is a " + f->kind +
                                                        " field, which cannot be animated");
            } else {
                known = false;
            }
        }
        return true;
    }

    // Reads one curve, with its property first because the kind of value decides how the keys are
    // read. The length must already be validated, as key times are checked against it.
    bool curve(const Json& c, const std::string& ptr, float length, AnimationCurve& out) {
        if (!c.is_object()) return fail(ptr, "a curve must be a JSON object");
        if (!onlyKeys(c, ptr, {"path", "property", "interpolation", "keys"})) return false;
        out.line = doc.lineOf(ptr);
        if (c.contains("path")) {
            if (!c["path"].is_string()) return fail(ptr + "/path", "\"path\" must be a string");
            out.path = c["path"].get<std::string>();
        }
        bool known = true;
        if (!property(c, ptr, out, known)) return false;
        Interpolation def = Interpolation::Linear;
        if (c.contains("interpolation") && !parseInterpolation(c["interpolation"], def))
            return fail(ptr + "/interpolation", "\"interpolation\" is \"linear\", \"smooth\" or \"step\"");
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
            return fail(c.contains("keys") ? ptr + "/keys" : ptr, "a curve needs a list of \"keys\"");
        const Json& keys = c["keys"];
        // The first key settles the kind for the whole curve, and the loop below then holds the
        // other keys to it. A first value of 1 followed by [1, 2] is therefore an error at the
        // second key.
        if (!known) {
            const Json& first = keys[0];
            if (!first.is_object() || !first.contains("value") || !inferValue(first["value"], out.value))
                return fail(ptr + "/keys/0", "a key is {\"time\": seconds, \"value\": number, bool, list or colour}");
        }
        const bool steps = out.value == AnimValue::Bool;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string kptr = ptr + "/keys/" + std::to_string(i);
            const Json& k = keys[i];
            if (!k.is_object()) return fail(kptr, "a key is {\"time\": seconds, \"value\": ...}");
            if (!onlyKeys(k, kptr, {"time", "value", "interpolation"})) return false;
            Keyframe key;
            if (!k.contains("time")) return fail(kptr, "a key needs a \"time\"");
            if (!number(k["time"], kptr + "/time", "\"time\"", key.time)) return false;
            if (key.time < 0 || key.time > length)
                return fail(kptr + "/time", fmt::format("key time {} is outside the clip (0 to {})", key.time, length));
            // Equal times are allowed and make a jump: with keys at 0.5 holding 1 and then 5,
            // sampling at 0.5 gives 5, because the search skips past both.
            if (!out.keys.empty() && key.time < out.keys.back().time)
                return fail(kptr + "/time", "keys must be in time order");
            if (!k.contains("value")) return fail(kptr, "a key needs a \"value\"");
            if (!readAnimValue(k["value"], out.value, key.value))
                return fail(kptr + "/value", std::string(out.property) + " takes " + describeValue(out.value));
            // The curve's setting is the starting point, and a key's own setting replaces it for
            // that key alone.
            key.interpolation = def;
            if (k.contains("interpolation") && !parseInterpolation(k["interpolation"], key.interpolation))
                return fail(kptr + "/interpolation", "\"interpolation\" is \"linear\", \"smooth\" or \"step\"");
            // Overrides whatever the file asked for, since a value between false and true has no
            // meaning.
            if (steps) key.interpolation = Interpolation::Step;
            out.keys.push_back(key);
        }
        return true;
    }

    bool event(const Json& e, const std::string& ptr, float length, AnimationEvent& out) {
        if (!e.is_object()) return fail(ptr, "an event is {\"time\": seconds, \"operation\": name, \"arg\": value}");
        if (!onlyKeys(e, ptr, {"time", "operation", "arg"})) return false;
        if (!e.contains("time")) return fail(ptr, "an event needs a \"time\"");
        if (!number(e["time"], ptr + "/time", "\"time\"", out.time)) return false;
        if (out.time < 0 || out.time > length)
            return fail(ptr + "/time", fmt::format("event time {} is outside the clip (0 to {})", out.time, length));
        if (!e.contains("operation") || !e["operation"].is_string() || e["operation"].get<std::string>().empty())
            return fail(ptr, "an event needs an \"operation\" name");
        out.operation = e["operation"].get<std::string>();
        if (e.contains("arg")) {
            const Json& a = e["arg"];
            // The JSON type decides the argument's type, so 1 is passed as an int and 1.0 as a
            // float. Integers have to be tested before the general number case, which would accept
            // them too.
            if (a.is_boolean()) out.arg = a.get<bool>();
            else if (a.is_number_integer() || a.is_number_unsigned()) out.arg = a.get<int>();
            else if (a.is_number()) out.arg = a.get<float>();
            else if (a.is_string()) out.arg = a.get<std::string>();
            else return fail(ptr + "/arg", "an event's \"arg\" is a number, a string or a bool");
        }
        return true;
    }

    // Builds the whole clip or returns null with the error set. The comma in the failing returns
    // first records the message through fail and then yields the null handle.
    ClipHandle clip(std::string_view name) {
        const Json& j = doc.value;
        if (!j.is_object()) return fail("", "a clip file is {\"length\": seconds, \"curves\": [...], \"events\": [...]}"), nullptr;
        if (!onlyKeys(j, "", {"length", "loop", "curves", "events"})) return nullptr;
        auto clip = std::make_shared<AnimationClip>();
        clip->name = std::string(name);
        clip->file = file;
        if (!j.contains("length")) return fail("", "a clip needs a \"length\" in seconds"), nullptr;
        if (!number(j["length"], "/length", "\"length\"", clip->length)) return nullptr;
        // A positive length also gives the key and event checks a real range to test against.
        if (clip->length <= 0) return fail("/length", "\"length\" must be above 0"), nullptr;
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) return fail("/loop", "\"loop\" must be true or false"), nullptr;
            clip->loop = j["loop"].get<bool>();
        }
        if (j.contains("curves")) {
            const Json& list = j["curves"];
            if (!list.is_array()) return fail("/curves", "\"curves\" must be a list"), nullptr;
            std::set<std::string> seen;
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string ptr = "/curves/" + std::to_string(i);
                AnimationCurve c;
                if (!curve(list[i], ptr, clip->length, c)) return nullptr;
                // The newline keeps path and property apart in the combined key. A duplicate is
                // refused because both curves would share one binding in the pose, and the later
                // one would overwrite the earlier on every sample.
                if (!seen.insert(c.path + "\n" + c.property).second)
                    return fail(ptr, "a second curve for " + c.property + " on \"" + c.path + "\""), nullptr;
                clip->curves.push_back(std::move(c));
            }
        }
        if (j.contains("events")) {
            const Json& list = j["events"];
            if (!list.is_array()) return fail("/events", "\"events\" must be a list"), nullptr;
            for (size_t i = 0; i < list.size(); ++i) {
                AnimationEvent e;
                if (!event(list[i], "/events/" + std::to_string(i), clip->length, e)) return nullptr;
                clip->events.push_back(std::move(e));
            }
            // Events may be listed in any order in the file. The stable sort keeps those with
            // equal times in file order, so two events at 0.25 keep the order in which they were
            // written.
            std::stable_sort(clip->events.begin(), clip->events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        return clip;
    }
};

}  // namespace

// The number of floats a kind really uses out of the four that are stored. The single-value kinds
// fall through to 1.
int widthOf(AnimValue v) {
    switch (v) {
        case AnimValue::Vec2: return 2;
        case AnimValue::Vec3:
        case AnimValue::Euler: return 3;
        case AnimValue::Vec4:
        case AnimValue::Color: return 4;
        default: return 1;
    }
}

// Maps the registry's kind names to animated kinds. An unlisted kind returns false and leaves out
// unchanged. A "rotation" field is animated as Euler degrees, not as a quaternion.
bool animValueOfFieldKind(std::string_view kind, AnimValue& out) {
    if (kind == "float") out = AnimValue::Float;
    else if (kind == "int") out = AnimValue::Int;
    else if (kind == "bool") out = AnimValue::Bool;
    else if (kind == "vec2") out = AnimValue::Vec2;
    else if (kind == "vec3") out = AnimValue::Vec3;
    else if (kind == "vec4") out = AnimValue::Vec4;
    else if (kind == "color") out = AnimValue::Color;
    else if (kind == "rotation") out = AnimValue::Euler;
    else return false;
    return true;
}

// Needs at least one key and ascending times, both of which the reader enforces. All four floats
// are written whatever the width, so unused ones carry the keys' stored defaults.
void AnimationCurve::sample(float t, float out[4]) const {
    const Keyframe* k = keys.data();
    const size_t n = keys.size();
    // First key after t.
    size_t hi = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& key) { return time < key.time; }) -
                keys.begin();
    // hi is 0 when t lies before the first key and n when it is at or past the last. In both cases
    // there is no pair to blend, so the edge value is held.
    if (hi == 0 || hi == n) {
        const Keyframe& edge = k[hi == 0 ? 0 : n - 1];
        for (int i = 0; i < 4; ++i) out[i] = edge.value[i];
        return;
    }
    const Keyframe& a = k[hi - 1];
    const Keyframe& b = k[hi];
    // Stays 0 for a step key, which holds its value until the next key's time is reached.
    float u = 0;
    if (a.interpolation != Interpolation::Step && b.time > a.time) {
        // With keys at 0 and 0.25 and t at 0.0625, u is 0.25. Linear moves a quarter of the way,
        // while smooth gives 0.0625 * 2.5, about 0.156.
        u = (t - a.time) / (b.time - a.time);
        if (a.interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
    }
    for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
}

std::string clipContentPath(std::string_view reference) {
    // "BaseTurn" becomes "animations/BaseTurn.clip.json", while "animations/Other.clip.json" is
    // returned unchanged.
    if (endsWith(reference, ".json")) return std::string(reference);
    return "animations/" + std::string(reference) + ".clip.json";
}

std::string clipNameOf(std::string_view reference) {
    std::string_view s = reference;
    if (size_t slash = s.rfind('/'); slash != std::string_view::npos) s = s.substr(slash + 1);
    // The longer ending is tried first. Otherwise "Other.clip.json" would lose only ".json" and be
    // named "Other.clip".
    for (std::string_view tail : {".clip.json", ".json"})
        if (endsWith(s, tail)) {
            s = s.substr(0, s.size() - tail.size());
            break;
        }
    return std::string(s);
}

// Does not touch the cache, so the same text parsed twice gives two separate clips. The clip's
// name comes from the label.
ClipHandle parseClip(std::string_view fileLabel, std::string_view text, std::string& error) {
    ClipReader r;
    r.file = std::string(fileLabel);
    if (!r.parse(text)) return error = r.error, nullptr;
    ClipHandle clip = r.clip(clipNameOf(fileLabel));
    if (!clip) error = r.error;
    return clip;
}

ClipHandle loadClip(std::string_view reference, std::string& error) {
    // Keyed by the file, so a name and a content path of one clip share it.
    std::string full, text;
    // Resolving comes before the cache lookup because the resolved path is the cache key.
    if (!animfile::resolveContentFile(clipContentPath(reference), full, error)) return nullptr;
    if (auto it = clipCache().find(full); it != clipCache().end()) return it->second;
    if (!animfile::readFile(full, text, error)) return nullptr;
    ClipHandle clip = parseClip(full, text, error);
    // Only successful loads are kept, so a broken or absent file is tried again on the next call.
    if (clip) clipCache().emplace(full, clip);
    return clip;
}

void clearAnimationCache() {
    // Components keep the clips they hold; only later loads read the files again.
    clipCache().clear();
    animfile::clearControllerCache();
}

}  // namespace kz
