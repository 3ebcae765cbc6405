#pragma once
// A character run with the on-screen stick, on the ground plane: each physics step the stick's
// deflection (forward by its vertical axis, right by its horizontal one) times `speed` is added
// to the body's velocity, the character turns to look along the stick, and its animator's "Run"
// flag shows whether it moves faster than 1 unit a second — never while it is being knocked back
// (the class-wide Knocking, set by the boss encounter of TasardorEvents).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;
class Joystick;
class Rigidbody;

class JoystickPlayerExample : public Component {
public:
    float speed = 0;
    Ref<kz::Joystick> Joystick;  // the on-screen stick
    Ref<Rigidbody> rb;
    Ref<Animator> animator;

    static bool Knocking;

    void eachPhysicsStep() override;

    static void reflect(TypeBuilder<JoystickPlayerExample>& t);
};

}  // namespace kz
