/*
 * Camera shake from smooth noise or random jitter, laid on the camera's pose after the frame's
 * steps and taken off at the end of the frame. A preset becomes a shake instance that runs its own
 * fades; a shaker component holds handles to such instances, sums their offsets, writes the shaken
 * pose and restores the rest pose from a routine. Write and restore must stay paired, or each
 * frame's offset would pile onto the last. The static calls give shakes to the active cameras,
 * adding a shaker where there is none, and one instance may sit on several shakers.
 */
#include "platform/packages/CameraShake.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace kz {

// ---------------------------------------------------------------- presets

namespace {

struct NamedPreset {
    const char* name;
    ShakePreset preset;
};

// The classic camera-shake package presets (strength, roughness, fade in, fade out,
// position influence, rotation influence).
const std::vector<NamedPreset>& builtIns() {
    // Static, so the pointers that ShakePreset::named returns into the list stay valid.
    static const std::vector<NamedPreset> list = {
        {"Bump", {2.5f, 4, 0.1f, 0.75f, {0.15f, 0.15f, 0.15f}, {1, 1, 1}}},
        {"Explosion", {5, 10, 0, 1.5f, {0.25f, 0.25f, 0.25f}, {4, 1, 1}}},
        {"Earthquake", {0.6f, 3.5f, 2, 10, {0.25f, 0.25f, 0.25f}, {1, 1, 4}}},
        {"HandheldCamera", {1, 0.25f, 5, 10, {0, 0, 0}, {1, 0.5f, 0.5f}}},
        {"Vibration", {0.4f, 20, 2, 2, {0, 0.15f, 0.15f}, {1.25f, 0, 4}}},
        {"RoughDriving", {1, 2, 1, 1, {0, 0, 0}, {1, 1, 1}}},
    };
    return list;
}

// 64-bit mix (splitmix64's finaliser): the lattice values of the noise.
std::uint64_t mix(std::uint64_t x) {
    // Unsigned arithmetic wraps by definition, so the overflow in these steps is intended.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A gradient in -1..1 at an integer lattice point of one channel.
float gradient(std::uint64_t seed, int channel, long long i) {
    // Hashing channel and lattice index together, then again with the seed, gives each axis its
    // own sequence, repeatable for a given seed.
    const std::uint64_t h = mix(seed ^ mix(static_cast<std::uint64_t>(channel) * 0x100000001B3ull ^
                                           static_cast<std::uint64_t>(i)));
    // The top 53 bits fit a double exactly and are scaled to 0..1, then stretched to -1..1: half
    // the range gives 0.5 and so 0.
    return static_cast<float>(static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0)) * 2.f - 1.f;
}

// 1D gradient (Perlin) noise: smooth, 0 at whole numbers, about -1..1.
float noise(std::uint64_t seed, int channel, double x) {
    // The whole part is split off in double, so the fraction stays fine when a long shake has made
    // x large.
    const double fl = std::floor(x);
    const long long i = static_cast<long long>(fl);
    const float f = static_cast<float>(x - fl);
    const float a = gradient(seed, channel, i) * f;
    const float b = gradient(seed, channel, i + 1) * (f - 1);
    // This fade curve has zero slope at 0 and 1, so neighbouring cells join without a kink.
    const float s = f * f * f * (f * (f * 6 - 15) + 10);
    // The doubling brings the peak to 1: at f = 0.5 with gradients 1 and -1, a and b are both 0.5,
    // giving 0.5 × 2.
    return (a + (b - a) * s) * 2.f;
}

// A missing key is a success and leaves out alone, so the default or the named preset's value
// stands.
bool readNumber(const Json& o, const char* key, float& out, std::string& e) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number()) return e = std::string("\"") + key + "\": " + "expected a number, got " + fieldio::typeName(*it), false;
    out = it->get<float>();
    return true;
}

}  // namespace

// The match is exact, case included; an unknown name gives null.
const ShakePreset* ShakePreset::named(std::string_view name) {
    for (const auto& n : builtIns())
        if (name == n.name) return &n.preset;
    return nullptr;
}

KZ_FIELD_TYPE_FROM_TRAITS(ShakePreset)

bool FieldTraits<ShakePreset>::fromJson(ShakePreset& v, const Json& j, LoadContext& ctx, std::string& e) {
    auto byName = [&](const std::string& n, ShakePreset& out) {
        if (const ShakePreset* p = ShakePreset::named(n)) return out = *p, true;
        std::string list;
        for (const auto& b : builtIns()) list += std::string(list.empty() ? "" : ", ") + b.name;
        e = "\"" + n + "\" is not a shake preset (" + list + ")";
        return false;
    };
    if (j.is_string()) return byName(j.get<std::string>(), v);
    if (!j.is_object()) return fieldio::fail(e, "a shake preset (an object or a preset name)", j);
    ShakePreset p;
    static const char* keys[] = {"preset", "strength", "magnitude", "roughness", "fadeIn", "fadeOut",
                                 "positionInfluence", "rotationInfluence"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; }) == std::end(keys))
            return e = "unknown shake preset key \"" + it.key() + "\"", false;
    // Read before the other keys, so they override the preset wherever they stand in the object:
    // {"preset": "Bump", "strength": 5} keeps Bump's roughness of 4 and its fades.
    if (auto it = j.find("preset"); it != j.end()) {
        if (!it->is_string()) return fieldio::fail(e, "a preset name", *it);
        if (!byName(it->get<std::string>(), p)) return false;
    }
    // "magnitude" is a second name for strength; it is read later, so it wins when both are given.
    if (!readNumber(j, "strength", p.strength, e) || !readNumber(j, "magnitude", p.strength, e) ||
        !readNumber(j, "roughness", p.roughness, e) || !readNumber(j, "fadeIn", p.fadeIn, e) ||
        !readNumber(j, "fadeOut", p.fadeOut, e))
        return false;
    for (auto [key, target] : {std::pair{"positionInfluence", &p.positionInfluence},
                               std::pair{"rotationInfluence", &p.rotationInfluence}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!FieldTraits<Vec3>::fromJson(*target, *it, ctx, e)) return e = std::string("\"") + key + "\": " + e, false;
    }
    if (p.fadeIn < 0 || p.fadeOut < 0) return e = "shake fade times must not be negative", false;
    // Assigned only after all checks pass, so a failed object leaves v untouched.
    v = p;
    return true;
}

Json FieldTraits<ShakePreset>::toJson(const ShakePreset& v) {
    // Written out in full under "strength", even if the preset was read by name or with
    // "magnitude".
    return Json{{"strength", v.strength},
                {"roughness", v.roughness},
                {"fadeIn", v.fadeIn},
                {"fadeOut", v.fadeOut},
                {"positionInfluence", FieldTraits<Vec3>::toJson(v.positionInfluence)},
                {"rotationInfluence", FieldTraits<Vec3>::toJson(v.rotationInfluence)}};
}

// ---------------------------------------------------------------- ShakeInstance

ShakeInstance::ShakeInstance(const ShakePreset& p, bool sustained, std::uint64_t seed)
    : preset(p), sustained_(sustained), seed_(seed) {
    start(p.fadeIn);
}

std::shared_ptr<ShakeInstance> ShakeInstance::vibration(Vec2 distanceRange, Vec2 rotationRange, float duration) {
    auto s = std::make_shared<ShakeInstance>(ShakePreset{}, false, 0);
    s->vibration_ = true;
    s->distanceRange_ = distanceRange;
    s->rotationRange_ = rotationRange;
    s->duration_ = std::max(0.f, duration);
    s->fade_ = 1;
    s->state_ = ShakeState::FadingOut;
    return s;
}

void ShakeInstance::start(float fadeTime) {
    state_ = ShakeState::FadingIn;
    // Infinity marks an instant fade. advanceFade tests for it instead of multiplying, because
    // infinity times a dt of 0 would be NaN.
    fadeRate_ = fadeTime > 0 ? 1.f / fadeTime : INFINITY;
}

void ShakeInstance::stop(float fadeTime, bool removeWhenStopped) {
    // Stored before the early return, so the choice can still be changed on a shake that has
    // already stopped.
    removeWhenStopped_ = removeWhenStopped;
    if (state_ == ShakeState::Stopped) return;
    state_ = ShakeState::FadingOut;
    fadeRate_ = fadeTime > 0 ? 1.f / fadeTime : INFINITY;
    // With no amplitude left there is nothing to fade, so it stops at once instead of waiting for
    // the next update.
    if (fade_ <= 0) state_ = ShakeState::Stopped;
}

void ShakeInstance::setPaused(bool paused, float fadeTime) {
    paused_ = paused;
    pauseRate_ = fadeTime > 0 ? 1.f / fadeTime : INFINITY;
}

void ShakeInstance::advanceFade(float dt) {
    switch (state_) {
        case ShakeState::FadingIn:
            // A fade time of 2 s is a rate of 0.5, so a frame of 0.1 s adds 0.05.
            fade_ = std::isinf(fadeRate_) ? 1.f : std::min(1.f, fade_ + fadeRate_ * dt);
            // At full strength a sustained shake holds until stop is called; any other turns
            // straight to its preset's fade out.
            if (fade_ >= 1) {
                if (sustained_) state_ = ShakeState::Sustained;
                else stop(preset.fadeOut, true);
            }
            break;
        case ShakeState::FadingOut:
            fade_ = std::isinf(fadeRate_) ? 0.f : std::max(0.f, fade_ - fadeRate_ * dt);
            if (fade_ <= 0) state_ = ShakeState::Stopped;
            break;
        case ShakeState::Sustained:
        case ShakeState::Stopped: break;
    }
    const float pauseTarget = paused_ ? 0.f : 1.f;
    // The pause has a factor of its own, and the fade above goes on running while paused. min and
    // max land exactly on the target, which is what lets the != test settle.
    if (pauseFade_ != pauseTarget) {
        const float step = std::isinf(pauseRate_) ? 1.f : pauseRate_ * dt;
        pauseFade_ = pauseFade_ < pauseTarget ? std::min(pauseTarget, pauseFade_ + step)
                                              : std::max(pauseTarget, pauseFade_ - step);
    }
}

void ShakeInstance::update(float dt, long long frame) {
    // A shake shared by several shakers is updated by each of them. The frame number lets it
    // advance once per frame, and they all read the same offsets.
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    if (dt < 0) dt = 0;
    if (vibration_) {
        age_ += dt;
        // Tested before the division by duration_ below, so a zero duration ends here.
        if (age_ >= duration_ || state_ == ShakeState::Stopped) {
            state_ = ShakeState::Stopped;
            removeWhenStopped_ = true;
            position_ = rotation_ = Vec3{0};
            return;
        }
        // The jitter shrinks in a straight line with age: 0.5 s into a duration of 2 s leaves
        // 0.75.
        const float k = (1 - age_ / duration_) * pauseFade_;
        Random& r = Random::shared();
        // A fresh random value per axis and frame makes this a hard jitter, unlike the smooth
        // noise further down.
        for (int a = 0; a < 3; ++a) position_[a] = r.range(distanceRange_.x, distanceRange_.y) * k;
        for (int a = 0; a < 3; ++a) rotation_[a] = r.range(rotationRange_.x, rotationRange_.y) * k;
        advanceFade(dt);  // pause fading only
        return;
    }
    advanceFade(dt);
    if (state_ == ShakeState::Stopped) {
        // Clears the offsets of the previous frame, which would otherwise still be read.
        position_ = rotation_ = Vec3{0};
        return;
    }
    // The noise runs at the roughness; a pause slows it to a halt with the amplitude.
    noiseTime_ += static_cast<double>(dt) * preset.roughness * roughnessScale * pauseFade_;
    const float amp = preset.strength * strengthScale * fade_ * pauseFade_;
    // Channels 0 to 2 move the position and 3 to 5 the rotation, so no two axes follow the same
    // curve. "Explosion" at full fade and scales of 1 reaches about 5 × 0.25 = 1.25 in position
    // and 5 × 4 = 20 on the rotation's x.
    for (int a = 0; a < 3; ++a) {
        position_[a] = noise(seed_, a, noiseTime_) * amp * preset.positionInfluence[a];
        rotation_[a] = noise(seed_, 3 + a, noiseTime_) * amp * preset.rotationInfluence[a];
    }
}

// ---------------------------------------------------------------- CameraShaker

void CameraShaker::add(ShakeHandle shake) {
    if (!shake) return;
    // The same handle twice would count its offset twice.
    if (std::find(shakes_.begin(), shakes_.end(), shake) == shakes_.end()) shakes_.push_back(std::move(shake));
}

void CameraShaker::beforeFirstFrame() {
    if (!shakeOnStart) return;
    add(std::make_shared<ShakeInstance>(startPreset, startSustained, Random::shared().next()));
}

void CameraShaker::afterFrameSteps() {
    const TimeState& time = Engine::current().time();
    Vec3 pos{0}, rot{0};
    for (const ShakeHandle& s : shakes_) {
        s->update(time.deltaTime, time.frameCount);
        pos += s->positionOffset();
        rot += s->rotationOffset();
    }
    // Removed after summing, so a shake's last offsets still count in the frame it finishes.
    std::erase_if(shakes_, [](const ShakeHandle& s) { return s->isFinished(); });
    positionOffset_ = pos;
    rotationOffset_ = rot;
    if (shakes_.empty() && pos == Vec3{0} && rot == Vec3{0}) return;  // nothing to draw: leave it be

    Transform& t = transform();
    // Taken anew each frame, after the camera may have moved. This relies on the previous frame's
    // offset having been removed, otherwise the shaken pose would become the rest pose.
    restPosition_ = t.localPosition();
    restRotation_ = t.localRotation();
    t.setLocalPosition(restPosition_ + restRotation_ * pos);  // in the camera's own axes
    // Multiplied on the right, so the shake turns about the camera's own axes.
    t.setLocalRotation(restRotation_ * quatFromEuler(rot));
    // As stored (the transform normalises rotations), to notice a later move by someone else.
    writtenPosition_ = t.localPosition();
    writtenRotation_ = t.localRotation();
    applied_ = true;
    // One routine serves all later frames; the flag keeps a second one from being started.
    if (!restoring_) {
        restoring_ = true;
        routine_ = startRoutine(restoreEachFrame());
    }
}

Routine CameraShaker::restoreEachFrame() {
    // Has no end of its own; onDisable stops it.
    for (;;) {
        co_await endOfFrame();
        restore();
    }
}

void CameraShaker::restore() {
    positionOffset_ = rotationOffset_ = Vec3{0};
    // applied_ makes a second call harmless: the pose is put back once for each write.
    if (!applied_) return;
    applied_ = false;
    Transform& t = transform();
    // Someone who moved the camera since the shake was written keeps their pose.
    if (t.localPosition() == writtenPosition_ && t.localRotation() == writtenRotation_) {
        t.setLocalPosition(restPosition_);
        t.setLocalRotation(restRotation_);
    }
}

void CameraShaker::onDisable() {
    // Done here because the routine that would restore the pose is stopped next. Clearing
    // restoring_ lets the next shaken frame after enabling start a new one. The shakes themselves
    // stay in the list.
    restore();
    if (restoring_) stopRoutine(routine_);
    restoring_ = false;
}

void CameraShaker::onDestroy() { shakes_.clear(); }

void CameraShaker::reflect(TypeBuilder<CameraShaker>& t) {
    t.field("shakeOnStart", &CameraShaker::shakeOnStart)
        .field("startSustained", &CameraShaker::startSustained)
        .field("startPreset", &CameraShaker::startPreset)
        .state("positionOffset", &CameraShaker::positionOffset_)
        .state("rotationOffset", &CameraShaker::rotationOffset_);
}

// ---------------------------------------------------------------- CameraShake

std::vector<CameraShaker*> CameraShake::shakers() {
    std::vector<CameraShaker*> out;
    // Without an engine the list is empty, so the static shake calls do not reach for a world.
    if (!Engine::exists()) return out;
    for (Camera* c : Camera::instances()) {
        if (!c->alive() || !c->isActiveAndEnabled() || c->gameObject().isTemplate()) continue;
        CameraShaker* s = c->getComponent<CameraShaker>();
        // Cameras get their shaker on the first shake, so this query can add components to the
        // scene.
        if (!s) s = c->gameObject().addComponent<CameraShaker>();
        if (s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    // A second pass picks up shakers on objects that the camera pass did not cover.
    for (CameraShaker* s : world().findObjectsOfType<CameraShaker>())
        if (s->isActiveAndEnabled() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    // Sorting by id gives a steady order, so seeds drawn one per shaker go to the same objects
    // each time.
    std::sort(out.begin(), out.end(), [](CameraShaker* a, CameraShaker* b) { return a->gameObject().id() < b->gameObject().id(); });
    return out;
}

std::vector<ShakeHandle> CameraShake::shakeAllSeparate(const ShakePreset& preset) {
    std::vector<ShakeHandle> out;
    for (CameraShaker* s : shakers()) {
        // Each shaker gets its own seed, so the cameras move differently and each handle can be
        // stopped alone.
        auto h = std::make_shared<ShakeInstance>(preset, false, Random::shared().next());
        s->add(h);
        out.push_back(std::move(h));
    }
    return out;
}

ShakeHandle CameraShake::shakeAll(const ShakePreset& preset) {
    // One instance for all shakers: the cameras shake in step, and the one handle controls them
    // together.
    auto h = std::make_shared<ShakeInstance>(preset, false, Random::shared().next());
    for (CameraShaker* s : shakers()) s->add(h);
    return h;
}

std::vector<ShakeHandle> CameraShake::shakeAllFromPoint(const Vec3& point, float maxDistance, const ShakePreset& preset) {
    std::vector<ShakeHandle> out;
    for (CameraShaker* s : shakers()) {
        const float d = glm::length(s->transform().position() - point);
        // Written as a negation so that a NaN range is skipped along with zero and negative ones,
        // before the division below.
        if (!(maxDistance > 0) || d > maxDistance) continue;
        // Falls off linearly: 5 units away with a range of 20 gives 0.75. Scaling the roughness
        // too makes distant shakes slower as well as weaker.
        const float scale = 1 - std::clamp(d / maxDistance, 0.f, 1.f);
        auto h = std::make_shared<ShakeInstance>(preset, false, Random::shared().next());
        h->strengthScale = scale;
        h->roughnessScale = scale;
        s->add(h);
        out.push_back(std::move(h));
    }
    return out;
}

ShakeHandle CameraShake::startShake(const ShakePreset& preset) {
    // Sustained, so it runs until stop is called on the returned handle.
    auto h = std::make_shared<ShakeInstance>(preset, true, Random::shared().next());
    for (CameraShaker* s : shakers()) s->add(h);
    return h;
}

// ---------------------------------------------------------------- CameraVibration

GameObject* CameraVibration::shaken() const {
    // The first match wins: the set target, a camera on this object, one among its children, the
    // main camera, and last this object itself.
    if (GameObject* t = target.get()) return t;
    if (getComponent<Camera>()) return &gameObject();
    if (Camera* c = gameObject().getComponentInChildren<Camera>()) return &c->gameObject();
    if (Camera* m = Camera::main()) return &m->gameObject();
    return &gameObject();
}

void CameraVibration::StartRandomShake(float minDistance, float maxDistance, float minRotation, float maxRotation) {
    GameObject* go = shaken();
    if (!go) return;
    CameraShaker* s = go->getComponent<CameraShaker>();
    if (!s) s = go->addComponent<CameraShaker>();
    // A blast right at the camera asks for ±1/0: bounded, and a NaN reads as no shake.
    auto bound = [](float v, float limit) { return std::isnan(v) ? 0.f : std::clamp(v, -limit, limit); };
    // The absolute value lets a limit be written with either sign, and clamp needs its lower bound
    // not to exceed the upper. With a limit of 2, an infinite distance becomes 2.
    const float dl = std::abs(distanceLimit), rl = std::abs(rotationLimit);
    s->add(ShakeInstance::vibration({bound(minDistance, dl), bound(maxDistance, dl)},
                                    {bound(minRotation, rl), bound(maxRotation, rl)}, duration));
}

void CameraVibration::Vibrate() { StartRandomShake(distanceRange.x, distanceRange.y, rotationRange.x, rotationRange.y); }

void CameraVibration::reflect(TypeBuilder<CameraVibration>& t) {
    t.field("target", &CameraVibration::target)
        .field("duration", &CameraVibration::duration)
        .field("distanceRange", &CameraVibration::distanceRange)
        .field("rotationRange", &CameraVibration::rotationRange)
        .field("distanceLimit", &CameraVibration::distanceLimit)
        .field("rotationLimit", &CameraVibration::rotationLimit)
        .op("Vibrate", &CameraVibration::Vibrate);
}

KZ_REGISTER_COMPONENT(CameraShaker);
KZ_REGISTER_COMPONENT(CameraVibration);

}  // namespace kz
