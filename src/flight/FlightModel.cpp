/*
 * Holds the stateless steps that both ship controllers run. A steering position becomes signed
 * offsets, which the controllers scale to pitch and yaw. flyStep then eases the speed, turns the
 * body and resets its velocity, and bankModel tilts the visible model separately from the body.
 * Everything lasting stays with the caller or in the body and transforms passed in.
 */
#include "flight/FlightModel.h"

#include "flight/CameraMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
constexpr float kShotForce = 9000;
}

PointerOffsets pointerOffsetsOf(Vec2 position, float width, float height, float halfWidth, float halfHeight,
                                float deadZone) {
    float v = std::abs(position.y - halfHeight);
    float h = std::abs(position.x - halfWidth);
    // Subtracting the dead zone lets steering grow from 0 at its edge instead of jumping. On a
    // 1000 × 600 screen with dead zone 50, position (200, 500) is 300 and 200 pixels off centre,
    // which gives horizontal -250 and vertical -150.
    v = v < deadZone ? 0 : v - deadZone;
    h = h < deadZone ? 0 : h - deadZone;
    PointerOffsets out{std::clamp(v, 0.f, height), std::clamp(h, 0.f, width)};
    if (position.x < halfWidth) out.horizontal = -out.horizontal;
    if (position.y >= halfHeight) out.vertical = -out.vertical;
    return out;
}

ThrustResult easeSpeed(float currentSpeed, float thrust, float cruise, float afterburner, float slow, float rate,
                       float dt) {
    ThrustResult r;
    float target = cruise;
    if (thrust > 0) {
        target = afterburner;
        r.afterburner = true;
    } else if (thrust < 0) {
        target = slow;
        r.slow = true;
    }
    // The clamped factor keeps a long step from overshooting the target. Rate 5 and dt 0.02 give
    // 0.1, so a speed of 20 with target 40 becomes 22.
    r.speed = currentSpeed + (target - currentSpeed) * std::clamp(rate * dt, 0.f, 1.f);
    return r;
}

ThrustResult flyStep(Rigidbody& body, const Transform& ship, std::optional<float> thrust, const FlightTuning& tuning,
                     float pitch, float yaw, float roll, float dt) {
    // Starts from the body's real speed, so a speed lost in a collision is eased back rather than
    // restored at once.
    ThrustResult r{glm::length(body.velocity())};
    if (thrust)
        r = easeSpeed(r.speed, *thrust, tuning.cruise, tuning.afterburner, tuning.slow, tuning.transitionRate, dt);
    const float turn = tuning.turnspeed * dt;
    // Both controllers pass a roll that already holds rollSpeedModifier, so the modifier counts
    // twice: 7 gives 7 × 3.5 = 24.5 per unit of the axis.
    body.addRelativeTorque({pitch * turn, yaw * turn, roll * turn * (tuning.rollSpeedModifier * 0.5f)}, ForceMode::Force);
    // Replaces the whole velocity, so no sideways drift survives a step.
    body.setVelocity(ship.forward() * r.speed);
    return r;
}

Quat bankModel(const Transform& ship, Transform* model, float yaw, float turnspeed, float dt, float multiplier,
               float clamp, float rotationSpeed) {
    const Vec3 e = ship.eulerAngles();
    // The bank is opposite in sign to the yaw: yaw 100, turnspeed 15, dt 0.02 and multiplier 1
    // give -30 degrees. The clamp must not be negative, or its bounds would cross.
    const float tilt = std::clamp(-(yaw * turnspeed * dt * multiplier), -clamp, clamp);
    const Quat target = quatFromEuler({e.x, e.y, e.z + tilt});
    if (model) model->setRotation(slerpClamped(model->rotation(), target, rotationSpeed * dt));
    return target;
}

void fireAimedShot(World& world, GameObject* hardpoint, GameObject* bullet, Vec2 aimPoint) {
    // Template, hardpoint and camera are checked before anything is created, so these refusals
    // leave no copy in the world.
    if (!hardpoint) {
        log::error("The ship cannot fire: no weapon hardpoint (weapon_hardpoint_1) is set up");
        return;
    }
    if (!bullet) {
        log::error("The ship cannot fire: the bullet template is missing");
        return;
    }
    Camera* camera = Camera::main();
    if (!camera) {
        log::error("The ship cannot fire: the main camera is missing (the flight camera must carry the "
                   "\"MainCamera\" tag)");
        return;
    }
    GameObject& shot = world.instantiate(*bullet, hardpoint->transform().position(), Quat(1, 0, 0, 0));
    const Ray ray = camera->screenPointToRay(aimPoint);
    auto* body = shot.getComponent<Rigidbody>();
    if (!body) {
        log::error("The bullet \"{}\" has no physics body to push", shot.name());
        return;
    }
    RaycastHit hit;
    // On a hit the shot is turned from the hardpoint to the point itself, because the camera's ray
    // starts elsewhere and a parallel push would pass beside it.
    if (Physics::raycast(ray.origin, ray.direction, hit)) {
        shot.transform().lookAt(hit.point);
        body->addForce(shot.transform().forward() * kShotForce);
    } else {
        body->addForce(ray.direction * kShotForce);
    }
}

}  // namespace kz
