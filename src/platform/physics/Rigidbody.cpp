/*
 * Keeps a body's settings and collects the pushes and moves asked of it between physics steps,
 * while the physics world does the simulating. Enabling adds the body to its object's world;
 * disabling or destroying takes it out. While world_ is set, setting changes mark that world dirty
 * and velocities are read from and written to it; otherwise the stored members answer. Pushes go
 * into separate sums by mode, because mass and step length scale each mode differently.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace kz {

namespace {
unsigned long long nextBodySerial = 1;
}

Rigidbody::Rigidbody() : serial_(nextBodySerial++) {}

Rigidbody::~Rigidbody() {
    // A body can be destroyed while still in a world, so it is taken out here, while its members
    // still exist.
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onEnable() {
    // Already in a world: adding again would enter the same body twice.
    if (world_) return;
    // With no physics world the body stays outside, and its velocity getters return the stored
    // values.
    if (auto* pw = PhysicsWorld::of(gameObject().world())) pw->addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this);
}

// Applies nothing itself, only tells the world that a setting differs. Outside a world it does
// nothing. Reflected field writes bypass the setters, so they call this afterwards.
void Rigidbody::changed() {
    if (world_) world_->markDirty();
}

// Keeps bad values out of the running sums: once a NaN is added, the sum stays NaN whatever is
// added later.
bool Rigidbody::usable(const Vec3& v, const char* what) const {
    if (isFinite(v)) return true;
    log::warning("Rigidbody on \"{}\": {} is not a number; ignored", gameObject().name(), what);
    return false;
}

// Empties the eight sums so that a push does not act again in a later step. Pending move targets
// and their flags are left alone.
void Rigidbody::clearPending() {
    force_ = acceleration_ = impulse_ = velocityChange_ = Vec3(0);
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vec3(0);
}

void Rigidbody::setMass(float mass) {
    mass_ = mass;  // checked (with a warning) when the body is set up
    changed();
}

void Rigidbody::setDrag(float drag) {
    drag_ = drag;
    changed();
}

void Rigidbody::setAngularDrag(float drag) {
    angularDrag_ = drag;
    changed();
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    changed();
}

void Rigidbody::setKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    changed();
}

void Rigidbody::setFreezePosition(bool x, bool y, bool z) {
    freezePositionX_ = x;
    freezePositionY_ = y;
    freezePositionZ_ = z;
    changed();
}

void Rigidbody::setFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX_ = x;
    freezeRotationY_ = y;
    freezeRotationZ_ = z;
    changed();
}

void Rigidbody::setMaxAngularVelocity(float radiansPerSecond) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative values.
    if (!(radiansPerSecond >= 0)) {
        log::warning("Rigidbody on \"{}\": max angular velocity {} must be a number of at least 0; kept {}",
                     gameObject().name(), radiansPerSecond, maxAngularVelocity_);
        return;
    }
    maxAngularVelocity_ = radiansPerSecond;
}

Vec3 Rigidbody::velocity() const { return world_ ? world_->bodyVelocity(*this) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    if (!usable(v, "velocity")) return;
    // Stored even while in a world, so the member does not depend on the world to hold the last
    // value set.
    velocity_ = v;
    if (world_) world_->setBodyVelocity(*this, v);
}

Vec3 Rigidbody::angularVelocity() const { return world_ ? world_->bodyAngularVelocity(*this) : angularVelocity_; }

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (!usable(w, "angular velocity")) return;
    angularVelocity_ = w;
    if (world_) world_->setBodyAngularVelocity(*this, w);
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
// Outside a world the object's origin stands in for the centre of mass.
Vec3 Rigidbody::worldCenterOfMass() const { return world_ ? world_->bodyCenterOfMass(*this) : transform().position(); }

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!usable(force, "force")) return;
    // Calls add up within a mode: two Force calls of (1,0,0) leave force_ at (2,0,0), with the
    // other sums untouched.
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            velocityChange_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
    }
}

void Rigidbody::addRelativeForce(const Vec3& force, ForceMode mode) {
    if (!usable(force, "force")) return;
    // Turned into world axes at the time of the call, so rotating the object before the step does
    // not redirect the push. With a quarter turn about +Y, a push along (0,0,1) is stored as
    // (1,0,0).
    addForce(transform().rotation() * force, mode);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!usable(torque, "torque")) return;
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocityChange_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
    }
}

void Rigidbody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    if (!usable(torque, "torque")) return;
    addTorque(transform().rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    // Both values are checked before either sum changes, so a bad position cannot leave the force
    // applied without its torque.
    if (!usable(force, "force") || !usable(position, "force position")) return;
    addForce(force, mode);
    // Lever arm cross force: (0,0,10) applied 2 units along +X from the centre gives torque
    // (0,-20,0). A force whose line passes through the centre gives none.
    addTorque(glm::cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        !usable(position, "explosion position")) {
        log::warning("Rigidbody on \"{}\": explosion values are not numbers; ignored", gameObject().name());
        return;
    }
    const Vec3 centre = worldCenterOfMass();
    // In a world this is the distance to the body's bounds, so a large body is reached before its
    // centre is within radius. Outside one, the centre is used.
    float distance = world_ ? world_->distanceToBody(*this, position) : glm::length(centre - position);
    if (radius > 0 && distance > radius) return;
    // With radius 10, distance 4 leaves 0.6 of the force and distance 10 leaves nothing. A radius
    // of 0 or less skips both the cut-off and the falloff, which also avoids dividing by zero.
    float falloff = radius > 0 ? 1.f - distance / radius : 1.f;
    // Lowering the source tilts the direction only; the falloff above used the real position. A
    // centre 1 unit away at the same height, with a modifier of 1, is pushed 45 degrees upwards.
    Vec3 from = position - Vec3(0, upwardsModifier, 0);
    Vec3 dir = centre - from;
    float len = glm::length(dir);
    // When the lowered source sits on the centre there is no direction to normalize, so the push
    // goes straight up.
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    addForce(dir * (force * falloff), mode);
}

void Rigidbody::movePosition(const Vec3& position) {
    if (!usable(position, "move position")) return;
    // Only records the target; a later call before the step replaces it. The flag is needed
    // because any position, the origin included, is a valid target.
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::moveRotation(const Quat& rotation) {
    // A quaternion of almost zero length has no direction to normalize, so it is refused. Other
    // lengths are accepted and scaled to 1 below.
    if (!isFinite(rotation) || glm::length(rotation) < 1e-6f) {
        log::warning("Rigidbody on \"{}\": move rotation is not a rotation; ignored", gameObject().name());
        return;
    }
    moveRotation_ = glm::normalize(rotation);
    hasMoveRotation_ = true;
}

KZ_REGISTER_COMPONENT(Rigidbody);

}  // namespace kz
