#pragma once
// Animation clips: curves of keyframes over a child path of the animated object, and events at
// times. Clips are data files, loaded once and shared by every animator that plays them.
//
//   content/animations/<Name>.clip.json
//   {
//     "length": 0.25,                  // seconds, above 0
//     "loop": false,                   // how a simple Animation plays it; states may override
//     "curves": [
//       {"path": "",                   // child path from the animated object; "" is itself
//        "property": "localPosition",  // localPosition, localRotation (Euler degrees),
//                                      // localScale, active, or "TypeName.field"
//        "interpolation": "smooth",    // linear (default), smooth (smooth-step) or step
//        "keys": [{"time": 0, "value": [0, -300, 0]},
//                 {"time": 0.25, "value": [0, 0, 0], "interpolation": "linear"}]}
//     ],
//     "events": [{"time": 0.25, "operation": "PanelShown", "arg": 1}]
//   }
//
// A key's own "interpolation" applies to the stretch that starts at it. The active flag and bool
// fields always step. Fields go through the registry: float, int, bool, vec2, vec3, vec4, colour
// and rotation fields of a component of that type on the path can be animated.
#include "platform/core/JsonFwd.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct FieldInfo;
struct TypeInfo;

enum class AnimProperty { LocalPosition, LocalRotation, LocalScale, Active, Field };

// How a curve's values are stored and written. Values always live in four floats.
enum class AnimValue { Float, Int, Bool, Vec2, Vec3, Vec4, Color, Euler };
int widthOf(AnimValue v);
// The kind a field of this reflected kind ("float", "color", ...) is animated as; false if it cannot be.
bool animValueOfFieldKind(std::string_view kind, AnimValue& out);
// Reads a value of that kind from JSON into four floats (unused ones keep their value).
bool readAnimValue(const Json& j, AnimValue kind, float out[4]);

enum class Interpolation { Linear, Smooth, Step };

struct Keyframe {
    float time = 0;
    float value[4] = {0, 0, 0, 1};
    Interpolation interpolation = Interpolation::Linear;  // towards the next key
};

struct AnimationCurve {
    std::string path;
    std::string property;   // as written in the file
    AnimProperty target = AnimProperty::LocalPosition;
    std::string typeName;   // for fields
    std::string fieldName;
    AnimValue value = AnimValue::Vec3;
    std::vector<Keyframe> keys;  // at least one, times ascending
    int line = 0;

    // The value at a time of the clip; before the first key the first value, after the last key
    // the last one.
    void sample(float time, float out[4]) const;
};

struct AnimationEvent {
    float time = 0;
    std::string operation;
    Arg arg;
};

struct AnimationClip {
    std::string name;  // the file name without ".clip.json"
    std::string file;  // where it was read from, for messages
    float length = 1;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in time order
};

using ClipHandle = std::shared_ptr<const AnimationClip>;

// The content path of a clip reference: a name ("PanelOpen") means animations/PanelOpen.clip.json;
// anything ending in ".json" is taken as a content path already.
std::string clipContentPath(std::string_view reference);
// The clip's name for a reference (file name without ".clip.json" / ".json").
std::string clipNameOf(std::string_view reference);

// Loads a clip (content path), or returns the copy already loaded. On failure null, and error
// holds "file:line: what (at /pointer)".
ClipHandle loadClip(std::string_view reference, std::string& error);
// Builds a clip from text (tests and tools); fileLabel names it in messages.
ClipHandle parseClip(std::string_view fileLabel, std::string_view text, std::string& error);

// Forgets every loaded clip and controller, so edited files are read again.
void clearAnimationCache();

}  // namespace kz
