#pragma once
// The camera-shake facility. A preset (strength, roughness, fade-in and fade-out times, position
// and rotation influence) describes a shake; a shake instance runs one, smooth noise scaled by
// its fade; a CameraShaker on a camera object sums the instances it holds and offsets the
// camera's local position and rotation around its rest pose.
//
// The offset is on only while the frame is drawn: a shaker writes it after every component's
// frame steps (step 5 of the frame) and puts the rest pose back at the end of the frame, so
// game code always reads and moves the camera at rest (a chase camera keeps its own smoothing),
// and a finished shake leaves the camera exactly where it was. Noise seeds come from the game's
// seeded random source, times are game time (a shake holds still while the game is paused).
//
//   CameraShake::shakeAllSeparate(preset);            // once, every camera its own shake
//   CameraShake::shakeAllFromPoint(p, reach, preset); // once, weaker with distance, none past reach
//   ShakeHandle h = CameraShake::startShake(preset);  // sustained, every camera, until stopped
//   h->stop(preset.fadeOut);                          // fades out, then is removed
//   h->togglePaused(0.1f);                            // fades to a halt / back in
//
// Scene data writes a preset as an object (every key optional) or as a built-in name:
//   {"strength": 2, "roughness": 8, "fadeIn": 0.1, "fadeOut": 0.8,
//    "positionInfluence": [0.2, 0.2, 0], "rotationInfluence": [1, 1, 2]}
//   "Explosion" | "Bump" | "Earthquake" | "Vibration" | "RoughDriving" | "HandheldCamera"
// (an object may start from a name: {"preset": "Explosion", "strength": 4}).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kz {

struct ShakePreset {
    float strength = 1;     // amplitude: world units × positionInfluence, degrees × rotationInfluence
    float roughness = 5;    // how quickly the shake changes (noise cycles per second)
    float fadeIn = 0.1f;    // seconds up to full strength
    float fadeOut = 1.0f;   // seconds back to nothing (a one-shot fades out as soon as it is in)
    Vec3 positionInfluence{0.15f, 0.15f, 0.15f};
    Vec3 rotationInfluence{1, 1, 1};

    bool operator==(const ShakePreset&) const = default;

    // A built-in preset by name, or null.
    static const ShakePreset* named(std::string_view name);
};

template <>
struct FieldTraits<ShakePreset> {
    static const char* kind() { return "shake preset"; }
    static bool fromJson(ShakePreset& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const ShakePreset& v);
    static void copy(ShakePreset& d, const ShakePreset& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(ShakePreset);

enum class ShakeState { FadingIn, Sustained, FadingOut, Stopped };

// One running shake. Shared between the shakers of every camera it was started on (they see the
// same motion); each shaker drops it once it has finished.
class ShakeInstance {
public:
    // sustained: stays at full strength until stopped; otherwise it fades out once faded in.
    ShakeInstance(const ShakePreset& preset, bool sustained, std::uint64_t seed);
    // A short random vibration (the camera-vibration component): each frame a fresh uniform
    // offset in the ranges, falling off linearly to 0 over `duration` seconds.
    static std::shared_ptr<ShakeInstance> vibration(Vec2 distanceRange, Vec2 rotationRange, float duration);

    ShakePreset preset;
    float strengthScale = 1;   // the reach fall-off of a shake from a point
    float roughnessScale = 1;

    // Fades in (again) over fadeTime seconds.
    void start(float fadeTime);
    // Fades out over fadeTime seconds; once silent it is finished (and removed by its shakers)
    // when removeWhenStopped, otherwise it waits for start().
    void stop(float fadeTime, bool removeWhenStopped = true);
    // Pausing fades the shake to a standstill over fadeTime; resuming fades it back.
    void setPaused(bool paused, float fadeTime);
    void togglePaused(float fadeTime) { setPaused(!paused_, fadeTime); }
    bool isPaused() const { return paused_; }

    ShakeState state() const { return state_; }
    bool isSustained() const { return sustained_; }
    // Stopped and to be removed.
    bool isFinished() const { return state_ == ShakeState::Stopped && removeWhenStopped_; }
    // The current amplitude factor, 0..1 (fade × pause fade).
    float currentStrength() const { return fade_ * pauseFade_; }

    // Advances by dt seconds (once per frame, whichever shaker asks first).
    void update(float dt, long long frame);
    Vec3 positionOffset() const { return position_; }
    Vec3 rotationOffset() const { return rotation_; }  // Euler degrees

private:
    void advanceFade(float dt);
    bool sustained_;
    bool removeWhenStopped_ = true;
    bool paused_ = false;
    bool vibration_ = false;
    ShakeState state_ = ShakeState::FadingIn;
    float fade_ = 0, fadeRate_ = 0;           // rate: per second, toward 1 or 0 by state
    float pauseFade_ = 1, pauseRate_ = 0;
    double noiseTime_ = 0;
    std::uint64_t seed_ = 0;
    long long lastFrame_ = -1;
    Vec3 position_{0}, rotation_{0};
    // Vibration.
    Vec2 distanceRange_{0}, rotationRange_{0};
    float duration_ = 0, age_ = 0;
};

using ShakeHandle = std::shared_ptr<ShakeInstance>;

// Put on a camera object (CameraShake adds one to each camera that has none when it shakes
// "all cameras"). Holds the instances shaking that object and applies their sum.
class CameraShaker : public Component {
public:
    // Scene data: a shake started before the first frame (sustained, or once).
    bool shakeOnStart = false;
    bool startSustained = true;
    ShakePreset startPreset;

    void add(ShakeHandle shake);
    const std::vector<ShakeHandle>& shakes() const { return shakes_; }
    bool isShaking() const { return !shakes_.empty(); }
    // The sum applied this frame (zero outside the draw).
    Vec3 positionOffset() const { return positionOffset_; }
    Vec3 rotationOffset() const { return rotationOffset_; }

    void beforeFirstFrame() override;
    void afterFrameSteps() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<CameraShaker>& t);

private:
    Routine restoreEachFrame();
    void restore();

    std::vector<ShakeHandle> shakes_;
    Vec3 positionOffset_{0}, rotationOffset_{0};
    bool applied_ = false;
    bool restoring_ = false;
    Vec3 restPosition_{0}, writtenPosition_{0};
    Quat restRotation_{1, 0, 0, 0}, writtenRotation_{1, 0, 0, 0};
    RoutineId routine_;
};

struct CameraShake {
    // The shaker of every active, enabled camera (added when missing) and of every other
    // active object that carries one, in creation order.
    static std::vector<CameraShaker*> shakers();

    // Shakes every camera once with its own instance (its own noise).
    static std::vector<ShakeHandle> shakeAllSeparate(const ShakePreset& preset);
    // Shakes every camera once with one instance (the same motion everywhere).
    static ShakeHandle shakeAll(const ShakePreset& preset);
    // Shakes once every camera within maxDistance of point, scaled by 1 − distance / maxDistance.
    static std::vector<ShakeHandle> shakeAllFromPoint(const Vec3& point, float maxDistance, const ShakePreset& preset);
    // A sustained shake of every camera; keep the handle to stop or pause it.
    static ShakeHandle startShake(const ShakePreset& preset);
};

// A short vibration of a camera on a call (explosions call it on the cameras near them).
// The camera shaken is `target` if set, else a camera on this object or under it, else the
// main camera, else this object.
class CameraVibration : public Component {
public:
    Ref<GameObject> target;
    float duration = 0.4f;
    Vec2 distanceRange{-0.1f, 0.1f};  // per axis, world units
    Vec2 rotationRange{-1.f, 1.f};    // per axis, degrees
    // Bounds of any range asked for (a blast right at the camera asks for 1 / 0).
    float distanceLimit = 1;
    float rotationLimit = 10;

    // A random shake: offsets drawn each frame in the given ranges, fading over `duration`.
    void StartRandomShake(float minDistance, float maxDistance, float minRotation, float maxRotation);
    // The same with the ranges of the fields (a target for scene events).
    void Vibrate();
    // The object that is shaken.
    GameObject* shaken() const;

    static void reflect(TypeBuilder<CameraVibration>& t);
};

}  // namespace kz
