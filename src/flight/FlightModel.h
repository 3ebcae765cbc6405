#pragma once
// The flight model both ship controllers share (PlayerFlightControl and the joystick-driven
// PlayerFC): pointer offsets outside the dead zone, the speed eased toward the thrust's target,
// the torque and velocity of a step, the banking of the visible model, and the aimed shot.
#include "platform/core/Math.h"

#include <optional>

namespace kz {

class GameObject;
class Rigidbody;
class Transform;
class World;

// Signed pixel offsets of a steering position from the screen's centre lines, each minus the
// dead zone (0 inside it) and at most the screen's height / width. Left of centre yaws left
// (negative horizontal); the upper half gives a negative vertical offset, which raises the nose.
struct PointerOffsets {
    float vertical = 0;
    float horizontal = 0;
};
PointerOffsets pointerOffsetsOf(Vec2 position, float width, float height, float halfWidth, float halfHeight,
                                float deadZone);

struct ThrustResult {
    float speed = 0;  // speed to give the body
    bool afterburner = false;
    bool slow = false;
};
// Eases the body's speed toward the afterburner speed (thrust > 0), the slow speed (< 0) or the
// cruise speed, by the factor rate × dt.
ThrustResult easeSpeed(float currentSpeed, float thrust, float cruise, float afterburner, float slow, float rate,
                       float dt);

struct FlightTuning {
    float cruise, afterburner, slow, transitionRate, turnspeed, rollSpeedModifier;
};
// One physics step of a ship: its speed eased by the thrust axis (kept as it is without one),
// relative torque from pitch, yaw and roll, and the velocity along the nose.
ThrustResult flyStep(Rigidbody& body, const Transform& ship, std::optional<float> thrust, const FlightTuning& tuning,
                     float pitch, float yaw, float roll, float dt);

// Moves the model's rotation toward the ship's with its roll increased by the bank of this yaw;
// returns that banked rotation (the HUD horizon shows its roll).
Quat bankModel(const Transform& ship, Transform* model, float yaw, float turnspeed, float dt, float multiplier,
               float clamp, float rotationSpeed);

// The ship's aimed shot: a copy of bullet at the hardpoint, pushed with force 9000 toward what
// the main camera's ray through the aim point hits (or along the ray). Logs why it cannot fire.
void fireAimedShot(World& world, GameObject* hardpoint, GameObject* bullet, Vec2 aimPoint);

}  // namespace kz
