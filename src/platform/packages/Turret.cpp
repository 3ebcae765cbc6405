/*
 * Aims a turret and shoots with rays. Each frame advances two timers, drops a target that is out
 * of reach, searches again when due, turns the stored yaw and pitch toward the target and writes
 * them to the parts; the firing test comes last, so it sees the new pose. The angles are relative
 * to rest rotations taken in beforeFirstFrame, which must therefore run before the first
 * eachFrame. Fire also works when called alone: it needs no target and leaves the timers as they
 * are.
 */
#include "platform/packages/Turret.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/packages/Actor.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
float moveTowardAngle(float current, float goal, float maxStep) {
    // Adding 540 keeps the fmod argument positive for angles within -180..180. From 170 to -170:
    // -340 + 540 = 200, less 180 gives 20, so the turn crosses 180 instead of going back 340
    // degrees.
    float d = std::fmod(goal - current + 540.f, 360.f) - 180.f;  // shortest way, -180..180
    if (std::abs(d) <= maxStep) return goal;
    return current + (d > 0 ? maxStep : -maxStep);
}
}  // namespace

GameObject& Turret::yawObject() const {
    if (GameObject* y = yawPart.get()) return *y;
    return gameObject();
}
GameObject* Turret::pitchObject() const { return pitchPart.get(); }
GameObject& Turret::muzzleObject() const {
    if (GameObject* m = muzzle.get()) return *m;
    if (GameObject* p = pitchPart.get()) return *p;
    return yawObject();
}

bool Turret::tagged(const GameObject& go) const {
    return std::find(targetTags.begin(), targetTags.end(), go.tag()) != targetTags.end();
}

// Distance is measured from the yaw part, as in FindTarget, so both agree on who is in reach; a
// distance equal to the radius counts.
bool Turret::inReach(const GameObject& go) const {
    return go.activeInHierarchy() && glm::length(go.transform().position() - yawObject().transform().position()) <= radius;
}

void Turret::beforeFirstFrame() {
    // Taken before any turning, because applyAngles multiplies onto these rotations; a later
    // capture would count the current angles twice.
    yawRest_ = yawObject().transform().localRotation();
    if (GameObject* p = pitchObject()) pitchRest_ = p->transform().localRotation();
    restKnown_ = true;
    fireTimer_ = fireRate > 0 ? 1 / fireRate : 0;  // the first shot goes as soon as it is aimed
    FindTarget();
}

void Turret::SetTarget(GameObject* t) { target_ = Ref<GameObject>(t); }

void Turret::FindTarget() {
    // Reset here, so a search made by hand also postpones the next periodic one.
    retargetTimer_ = 0;
    GameObject* best = nullptr;
    float bestD = INFINITY;
    const Vec3 from = yawObject().transform().position();
    for (const std::string& tag : targetTags)
        for (GameObject* go : world().findAllWithTag(tag)) {
            if (go == &gameObject() || !go->activeInHierarchy()) continue;
            const float d = glm::length(go->transform().position() - from);
            if (d <= radius && d < bestD) {  // ties keep the earlier one
                best = go;
                bestD = d;
            }
        }
    // The search starts from nothing, so the previous target stays only if it wins again, and no
    // match leaves the turret without one.
    target_ = Ref<GameObject>(best);
}

void Turret::applyAngles() {
    // Yaw about the up axis of the rest pose; pitch about the right axis (up positive, so the
    // rotation about +X is negative in the left-handed frame).
    Transform& y = yawObject().transform();
    if (GameObject* p = pitchObject(); p && p != &yawObject()) {
        y.setLocalRotation(yawRest_ * angleAxis(yaw_, {0, 1, 0}));
        p->transform().setLocalRotation(pitchRest_ * angleAxis(-pitch_, {1, 0, 0}));
    } else {
        // One object carries both angles here, so they go into a single write; two writes would
        // lose the first. Yaw comes first in the product, so the pitch axis turns with it.
        y.setLocalRotation(yawRest_ * angleAxis(yaw_, {0, 1, 0}) * angleAxis(-pitch_, {1, 0, 0}));
    }
}

float Turret::aimError() const {
    GameObject* t = target_.get();
    if (!t) return 180;
    const Transform& m = muzzleObject().transform();
    const Vec3 d = t->transform().position() - m.position();
    if (glm::length(d) < 1e-6f) return 0;
    // Rounding can push the dot product just past 1, where acos gives NaN and the comparison with
    // aimTolerance would fail.
    const float c = std::clamp(glm::dot(glm::normalize(d), m.forward()), -1.f, 1.f);
    return glm::degrees(std::acos(c));
}

void Turret::eachFrame() {
    const float dt = Time::deltaTime();
    retargetTimer_ += dt;
    fireTimer_ += dt;
    if (GameObject* t = target_.get(); !t || !inReach(*t)) target_.reset();
    if (!target_ || retargetTimer_ >= retargetInterval) FindTarget();
    GameObject* t = target_.get();
    if (!t) return;

    // The target in the frame of the yaw part's rest pose.
    const Transform& y = yawObject().transform();
    const Quat parentRot = y.parent() ? y.parent()->rotation() : Quat{1, 0, 0, 0};
    const Vec3 pivot = (pitchObject() ? pitchObject()->transform().position() : y.position());
    // Uses the parent's rotation and the rest pose, not the current yaw, so the goal angles are
    // absolute. An offset of (10, 0, 10) gives yaw 45 and pitch 0.
    const Vec3 local = glm::inverse(parentRot * yawRest_) * (t->transform().position() - pivot);
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    if (flat > 1e-6f || std::abs(local.y) > 1e-6f) {
        // Straight above or below, atan2(0, 0) would swing the yaw to 0, so the present yaw is
        // kept.
        const float goalYaw = flat > 1e-6f ? glm::degrees(std::atan2(local.x, local.z)) : yaw_;
        const float goalPitch = std::clamp(glm::degrees(std::atan2(local.y, flat)), minPitch, maxPitch);
        const float step = std::max(0.f, turnSpeed) * dt;
        yaw_ = moveTowardAngle(yaw_, goalYaw, step);
        // The outer clamp matters when the pitch starts outside its limits: with limits 10..60 a
        // pitch of 0 goes to 10 at once, whatever the step.
        pitch_ = std::clamp(moveTowardAngle(pitch_, goalPitch, step), minPitch, maxPitch);
        // Wraps a step past the seam back into range: 183 becomes -177.
        yaw_ = std::fmod(yaw_ + 540.f, 360.f) - 180.f;
        applyAngles();
    }

    // The timer also runs while there is no target, so a turret that has waited a full period
    // shoots as soon as it is aimed. At fireRate 2 the period is 0.5 s; the small margin absorbs
    // rounding in the summed frame times.
    if (autoFire && fireRate > 0 && fireTimer_ + 1e-5f >= 1 / fireRate && aimError() <= aimTolerance) {
        fireTimer_ = 0;
        Fire();
    }
}

void Turret::Fire() {
    shots_++;
    const Transform& m = muzzleObject().transform();
    const Vec3 origin = m.position(), dir = m.forward();
    if (GameObject* fx = muzzleFlash.get()) world().destroy(world().instantiate(*fx, origin, m.rotation()), 1);
    if (auto* a = getComponent<AudioSource>(); a && shotClip) a->playOneShot(shotClip);

    RaycastHit hit;
    GameObject* hitObject = nullptr;
    float dealt = 0;
    if (Physics::raycast(origin, dir, hit, radius)) {
        Collider* c = hit.collider.get();
        hitObject = c ? &c->gameObject() : hit.gameObject.get();
        if (GameObject* fx = impactEffect.get()) world().destroy(world().instantiate(*fx, hit.point, Quat{1, 0, 0, 0}), 2);
        // The tag is read from the hit object itself, while the Actor may sit on a parent; an
        // untagged child shape of a tagged actor stops the ray but passes on no damage.
        if (hitObject && tagged(*hitObject)) {
            if (Actor* actor = hitObject->getComponentInParent<Actor>()) {
                actor->ReceiveDamage(power, hit.point);
                dealt = power;
            }
        }
    }
    if (onShot) onShot(hitObject, dealt);
}

void Turret::reflect(TypeBuilder<Turret>& t) {
    // These strings are the keys used under "fields" in scene data, so renaming one means changing
    // the scenes that use it. Running values are listed as state, apart from the settings.
    t.field("targetTags", &Turret::targetTags)
        .field("radius", &Turret::radius)
        .field("yawPart", &Turret::yawPart)
        .field("pitchPart", &Turret::pitchPart)
        .field("muzzle", &Turret::muzzle)
        .field("turnSpeed", &Turret::turnSpeed)
        .field("minPitch", &Turret::minPitch)
        .field("maxPitch", &Turret::maxPitch)
        .field("aimTolerance", &Turret::aimTolerance)
        .field("autoFire", &Turret::autoFire)
        .field("fireRate", &Turret::fireRate)
        .field("power", &Turret::power)
        .field("retargetInterval", &Turret::retargetInterval)
        .field("muzzleFlash", &Turret::muzzleFlash)
        .field("impactEffect", &Turret::impactEffect)
        .field("shotClip", &Turret::shotClip)
        .state("target", &Turret::target_)
        .state("yaw", &Turret::yaw_)
        .state("pitch", &Turret::pitch_)
        .state("shots", &Turret::shots_)
        .op("Fire", &Turret::Fire)
        .op("FindTarget", &Turret::FindTarget)
        .op("SetTarget", &Turret::SetTarget);
}

KZ_REGISTER_COMPONENT(Turret);

}  // namespace kz
