#pragma once
// What Animator and Animation share at run time: the clock they follow, the binding of clip
// curves to the objects and fields they move, and the events a stretch of playing passes.
//
// Binding happens once (when an animator first runs or is told to rebind): each curve's child
// path, component and registered field are looked up then, not per frame. Each frame only
// samples the curves into preallocated slots and writes the targets that changed.
#include "platform/anim/AnimationClip.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class GameObject;

// Normal follows game time (and stands still at time scale 0); UnscaledTime follows real time,
// so menus animate while the game is paused.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

template <>
struct FieldTraits<AnimatorUpdateMode> {
    static const char* kind() { return "enum"; }
    static bool fromJson(AnimatorUpdateMode& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(AnimatorUpdateMode v);
    static void copy(AnimatorUpdateMode& d, AnimatorUpdateMode s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(AnimatorUpdateMode);

// This frame's time step for the mode, from the running engine.
float animationDeltaTime(AnimatorUpdateMode mode);

class AnimationPose {
public:
    // Binds every curve of the clips to the objects below root. The values the targets have now
    // are their rest values (used by properties that the playing clips do not animate). Curves
    // that find no object, component or field are reported once, with owner in the message, and
    // skipped.
    void bind(GameObject& root, const std::vector<ClipHandle>& clips, std::string_view owner);
    void clear();
    int clipCount() const { return static_cast<int>(clips_.size()); }
    const AnimationClip* clip(int slot) const { return clips_[slot].get(); }

    // A pose is built in two layers: 0 the playing clip, 1 the one being faded to.
    void beginPose();
    void sample(int layer, int slot, float clipTime);
    // Writes the pose; weight is layer 1's share. With restForUnsampled, properties that neither
    // layer sampled go back to their rest values (a controller owns every property its clips
    // name); without it they are left alone.
    void write(float weight, bool restForUnsampled);

private:
    struct Binding {
        AnimProperty target = AnimProperty::LocalPosition;
        AnimValue value = AnimValue::Vec3;  // how the target takes it
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        float rest[4] = {0, 0, 0, 1};
        Quat restRotation{1, 0, 0, 0};
        float last[4] = {0, 0, 0, 0};
        bool written = false;
        bool usable = false;
        Json scratch;  // shaped for the field once, so writing it allocates nothing
    };
    struct Slot {
        float v[4];
    };

    void writeBinding(Binding& b, const float* from, const float* to, float weight);
    void writeField(Binding& b, const float v[4]);

    std::vector<ClipHandle> clips_;
    std::vector<std::vector<int>> curveBinding_;  // per clip: curve -> binding, -1 if unbound
    std::vector<Binding> bindings_;
    std::vector<Slot> layer_[2];
    std::vector<unsigned char> has_[2];
    std::string owner_;
    LoadContext ctx_;
    std::string error_;
};

// The clip time of a stretch of playing time (seconds since the state began).
inline float clipTimeAt(double playTime, float length, bool loop) {
    if (loop) return static_cast<float>(std::fmod(playTime, static_cast<double>(length)));
    return static_cast<float>(playTime < length ? playTime : length);
}

// Calls f(event) for every event passed in the playing time (from, to]; a looping clip passes
// its events once each pass. Playing starts at from = -1, so events at time 0 are included.
// f returns false to stop.
template <typename F>
void forEachEventPassed(const AnimationClip& clip, double from, double to, bool loop, F&& f) {
    if (clip.events.empty() || to <= from) return;
    const double length = clip.length;
    if (!loop) {
        if (from >= length) return;
        for (const AnimationEvent& e : clip.events)
            if (e.time > from && e.time <= to && !f(e)) return;
        return;
    }
    // A frame that skips over many passes still calls each pass, up to a bound.
    constexpr double kMaxPasses = 64;
    if ((to - from) / length > kMaxPasses) from = to - kMaxPasses * length;
    const long long first = from < 0 ? 0 : static_cast<long long>(std::floor(from / length));
    const long long last = static_cast<long long>(std::floor(to / length));
    for (long long k = first; k <= last; ++k)
        for (const AnimationEvent& e : clip.events) {
            const double t = e.time + static_cast<double>(k) * length;
            if (t > from && t <= to && !f(e)) return;
        }
}

}  // namespace kz
