/*
 * Turns the stick's two axes into a velocity change, a facing and a run flag on each physics step.
 * Missing references are tolerated: without a stick both axes read 0, and without a body the
 * character still turns but never runs.
 */
#include "missions/JoystickPlayerExample.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/packages/BezierPath.h"
#include "platform/packages/Joystick.h"
#include "platform/physics/Rigidbody.h"

namespace kz {

bool JoystickPlayerExample::Knocking = false;

void JoystickPlayerExample::eachPhysicsStep() {
    const kz::Joystick* stick = Joystick.get();
    const float h = stick ? stick->Horizontal() : 0.f, v = stick ? stick->Vertical() : 0.f;
    Rigidbody* body = rb.get();
    // Scaled by the step's length: with speed 50 and a step of 0.02 s, a full push along one axis
    // adds 1 unit per second.
    if (body) body->addForce((Vec3(0, 0, 1) * v + Vec3(1, 0, 0) * h) * (speed * Time::deltaTime()), ForceMode::VelocityChange);
    // A stick at rest gives no direction to look along: the character keeps facing where it did.
    if (h != 0 || v != 0) transform().setRotation(lookRotation(Vec3(h, 0, v)));
    if (Animator* a = animator.get()) a->setBool("Run", body && glm::length(body->velocity()) > 1 && !Knocking);
}

void JoystickPlayerExample::reflect(TypeBuilder<JoystickPlayerExample>& t) {
    t.field("speed", &JoystickPlayerExample::speed)
        .field("Joystick", &JoystickPlayerExample::Joystick)
        .field("rb", &JoystickPlayerExample::rb)
        .field("animator", &JoystickPlayerExample::animator)
        .classWide("Knocking", &JoystickPlayerExample::Knocking);
}

KZ_REGISTER_COMPONENT(JoystickPlayerExample);

}  // namespace kz
