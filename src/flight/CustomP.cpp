#include "flight/CustomP.h"

#include "flight/ControlSettings.h"
#include "flight/PointerMotion.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/packages/Joystick.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UiSystem.h"

namespace kz {

Vec2 CustomP::pointerPosition{0, 0};
Ref<CustomP> CustomP::instance;

void CustomP::onCreate() {
    joystick = Ref<Joystick>(world().findObjectOfType<Joystick>());
    pointerPosition = pointer::screenCentre();
    instance = Ref<CustomP>(this);
}

void CustomP::beforeFirstFrame() {
    Input::setCursorVisible(true);
    deadzone_rect = pointer::deadZoneSquare(deadzone_radius);
    applyControlSettings();
    if (!use_mouse_input && !use_gamepad_input && !use_joystick_input)
        log::error("No input method is selected for the pointer: choose mouse or game pad input on the pointer "
                   "component of the main camera");
}

void CustomP::applyControlSettings() {
    const ControlSettings controls = ControlSettings::read();
    // A steering source the player pinned in the settings is the only one; otherwise the scene's.
    steeringPinned_ = controls.steering != SteeringSource::Auto;
    switch (controls.steering) {
        case SteeringSource::Auto: break;
        case SteeringSource::Pointer: use_mouse_input = true, use_joystick_input = false, use_gamepad_input = false; break;
        case SteeringSource::Joystick: use_mouse_input = false, use_joystick_input = true, use_gamepad_input = false; break;
        case SteeringSource::Pad: use_mouse_input = false, use_joystick_input = false, use_gamepad_input = true; break;
    }
    for (Joystick* stick : world().findObjectsOfType<Joystick>(true)) stick->deadZone = controls.joystickDeadZone;
}

void CustomP::eachPhysicsStep() {
    Vec2 fromMouse{0, 0}, fromSticks{0, 0};
    // The mouse steers while it is the device in use (or the player pinned the pointer): after a
    // finger or the pad, a resting cursor or a mouse made up from a tap must not pull the ship.
    const bool mouseInUse = steeringPinned_ || Input::lastDevice() == InputDevice::KeyboardMouse;
    if (use_mouse_input && !mouseInUse) {
        mouseFrame_ = Time::frameCount();
        unappliedMouse_ = {0, 0};
        cursorSeen_ = false;  // where the cursor rests meanwhile says nothing
    } else if (use_mouse_input) {
        const long long frame = Time::frameCount();
        if (frame != mouseFrame_) {
            const Vec2 moved = unappliedMouse_ + pointer::mouseDelta(mouse_sensitivity_modifier, invert_y_axis);
            unappliedMouse_ = {0, 0};
            mouseFrame_ = frame;
            const Vec2 cursor = Input::mousePosition();
            if (Input::isMouseButtonCaptured(0)) {
                // A drag a HUD control took (the on-screen joystick, the throttle) is the control's.
            } else if (Input::cursorVisible() && !Input::cursorLocked()) {
                // The system cursor shows: it and the pointer are one, or the two would drift apart.
                // (Where it rests before the player first moves it says nothing.) Over a HUD
                // control the cursor is on its way to a click, not steering: the pointer waits.
                if (cursorSeen_ && cursor != lastCursor_ && !overHudControl(cursor)) fromMouse = cursor - pointerPosition;
            } else {
                fromMouse = moved;
            }
            lastCursor_ = cursor;
            cursorSeen_ = true;
        }
    }
    // Without an on-screen joystick in the scene this source adds nothing.
    if (use_joystick_input)
        if (Joystick* stick = joystick.get()) {
            const float y = invert_y_axis ? -stick->Vertical() : stick->Vertical();
            fromSticks += Vec2(stick->Horizontal() * mouse_sensitivity_modifier, y * mouse_sensitivity_modifier);
        }
    if (use_gamepad_input) fromSticks += pointer::gamepadDelta(thumbstick_speed_modifier, invert_y_axis);

    if (fromSticks != Vec2(0, 0)) mouseSteers_ = false;
    else if (fromMouse != Vec2(0, 0)) mouseSteers_ = true;
    pointerPosition += fromMouse + fromSticks;
    if (pointer_returns_to_center && !mouseSteers_)
        pointer::returnToCentre(pointerPosition, deadzone_rect, instant_snapping, center_speed, Time::deltaTime());
    pointer::clampToScreen(pointerPosition);
}

bool CustomP::overHudControl(Vec2 cursor) {
    const UiSystem* ui = UiSystem::current();
    if (!ui) return false;
    // A control, or a picture inside one (a slider's handle, a button's icon); a picture alone
    // (the crosshair, a frame) does not count.
    const GameObject* hit = ui->hitTest(cursor);
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
}

void CustomP::eachFrame() {
    // A frame without a physics step keeps its mouse movement for the next step.
    if (use_mouse_input && mouseFrame_ != Time::frameCount())
        unappliedMouse_ += pointer::mouseDelta(mouse_sensitivity_modifier, invert_y_axis);
}

void CustomP::onOverlayDraw() {
    if (!pointerTexture) return;
    pointer::draw(*pointerTexture, pointerPosition, center_lock);
}

void CustomP::reflect(TypeBuilder<CustomP>& t) {
    t.state("joystick", &CustomP::joystick)
        .field("pointerTexture", &CustomP::pointerTexture)
        .field("use_mouse_input", &CustomP::use_mouse_input)
        .field("use_gamepad_input", &CustomP::use_gamepad_input)
        .field("use_joystick_input", &CustomP::use_joystick_input)
        .field("pointer_returns_to_center", &CustomP::pointer_returns_to_center)
        .field("instant_snapping", &CustomP::instant_snapping)
        .field("center_speed", &CustomP::center_speed)
        .field("center_lock", &CustomP::center_lock)
        .field("invert_y_axis", &CustomP::invert_y_axis)
        .field("deadzone_radius", &CustomP::deadzone_radius)
        .field("thumbstick_speed_modifier", &CustomP::thumbstick_speed_modifier)
        .field("mouse_sensitivity_modifier", &CustomP::mouse_sensitivity_modifier)
        .classWide("pointerPosition", &CustomP::pointerPosition)
        .state("deadzone_rect", &CustomP::deadzone_rect)
        .classWide("instance", &CustomP::instance);
}

KZ_REGISTER_COMPONENT(CustomP);

}  // namespace kz
