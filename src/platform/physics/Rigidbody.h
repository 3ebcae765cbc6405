#pragma once
// A simulated body. Its shapes are the colliders on its object and on child objects (down to
// the next Rigidbody). The body follows its object's transform: game code that moves the
// transform teleports the body (velocity kept); after each physics step the body writes its
// pose back to the transform.
//
// Forces, torques and impulses are collected and applied at the next physics step, so
// velocity() reads the old value until then. Velocities are in world axes; angular velocity in
// radians per second. Drag works like the engine the game was written for: each step the
// velocity is multiplied by max(0, 1 - drag * step). The centre of mass is the volume-weighted
// centre of the body's solid shapes (the object's origin when it has none); velocity() is the
// velocity of that centre, and torques turn the body about it.
// Bodies never fall asleep (slow drifting asteroids keep drifting).
//
// A kinematic body moves only by movePosition/moveRotation (swept, so it pushes dynamic bodies)
// or by its transform (a teleport); forces and setVelocity do nothing to it.
#include "platform/core/Reflection.h"

namespace kz {

class PhysicsWorld;
namespace detail {
struct BodySlot;
}

// Values as in the engine the game was written for.
enum class ForceMode {
    Force = 0,           // newtons: velocity change = force / mass * step
    Impulse = 1,         // newton seconds: velocity change = impulse / mass
    VelocityChange = 2,  // velocity change as given, whatever the mass
    Acceleration = 5,    // velocity change = acceleration * step, whatever the mass
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Scene-configured values. A dynamic body's mass must be above 0 (else 1 is used, with a
    // warning); negative drag counts as 0.
    float mass() const { return mass_; }
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic);
    // Constraints, about / along the world axes.
    bool freezePositionX() const { return freezePositionX_; }
    bool freezePositionY() const { return freezePositionY_; }
    bool freezePositionZ() const { return freezePositionZ_; }
    void setFreezePosition(bool x, bool y, bool z);
    bool freezeRotationX() const { return freezeRotationX_; }
    bool freezeRotationY() const { return freezeRotationY_; }
    bool freezeRotationZ() const { return freezeRotationZ_; }
    void setFreezeRotation(bool x, bool y, bool z);
    void setFreezeRotation(bool all) { setFreezeRotation(all, all, all); }
    bool freezeRotation() const { return freezeRotationX_ && freezeRotationY_ && freezeRotationZ_; }
    // Spin is capped at this many radians per second (default 7).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // The body's pose (its object's world placement after the last step).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);  // body axes
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);  // body axes
    // A force at a world point: the force plus the torque it makes about the centre of mass.
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    // Pushes the body away from position. The push falls off linearly from full strength at the
    // body's nearest surface point (its shapes' bounding box) being at position to nothing at
    // radius; radius 0 pushes at full strength at any distance. The direction is from position,
    // lowered by upwardsModifier, to the centre of mass. Applied there (no spin).
    void addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: move to this pose during the next physics step. A dynamic body is put
    // there at the next step (keeping its velocity).
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Rigidbody>& t) {
        t.field("mass", &Rigidbody::mass_)
            .field("drag", &Rigidbody::drag_)
            .field("angularDrag", &Rigidbody::angularDrag_)
            .field("useGravity", &Rigidbody::useGravity_)
            .field("isKinematic", &Rigidbody::isKinematic_)
            .field("freezePositionX", &Rigidbody::freezePositionX_)
            .field("freezePositionY", &Rigidbody::freezePositionY_)
            .field("freezePositionZ", &Rigidbody::freezePositionZ_)
            .field("freezeRotationX", &Rigidbody::freezeRotationX_)
            .field("freezeRotationY", &Rigidbody::freezeRotationY_)
            .field("freezeRotationZ", &Rigidbody::freezeRotationZ_)
            .state("velocity", &Rigidbody::velocity_)
            .state("angularVelocity", &Rigidbody::angularVelocity_)
            .afterFieldWrites([](Rigidbody& rb) { rb.changed(); });
    }

    unsigned long long serial() const { return serial_; }

private:
    friend class PhysicsWorld;
    void changed();
    bool usable(const Vec3& v, const char* what) const;
    void clearPending();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
    bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
    float maxAngularVelocity_ = 7;
    Vec3 velocity_{0};  // last known (dumped); the simulation's value while in a world
    Vec3 angularVelocity_{0};

    // Collected until the next step, in world axes.
    Vec3 force_{0}, acceleration_{0}, impulse_{0}, velocityChange_{0};
    Vec3 torque_{0}, angularAcceleration_{0}, angularImpulse_{0}, angularVelocityChange_{0};
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vec3 movePosition_{0};
    Quat moveRotation_{1, 0, 0, 0};

    unsigned long long serial_;
    PhysicsWorld* world_ = nullptr;
    detail::BodySlot* slot_ = nullptr;
};

}  // namespace kz
