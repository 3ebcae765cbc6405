/*
 * Keeps one class-wide screen position and moves it once per frame: the input's movement is added
 * first, then the optional pull toward the centre, and last the clamp to the screen. The new
 * component centres the position and publishes itself as the instance. PlayerFC relies on both,
 * taking its dead zone from the instance and its aim from the position.
 */
#include "flight/CustomPointer.h"

#include "flight/PointerMotion.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace kz {

Vec2 CustomPointer::pointerPosition{0, 0};
Ref<CustomPointer> CustomPointer::instance;

void CustomPointer::onCreate() {
    pointerPosition = pointer::screenCentre();
    // The newest pointer replaces the one before it, and since the position is shared, creating a
    // second pointer recentres it too.
    instance = Ref<CustomPointer>(this);
}

void CustomPointer::beforeFirstFrame() {
    Input::setCursorLocked(true);
    Input::setCursorVisible(false);
    // Computed once, so a deadzone_radius changed later does not reach the pull in eachFrame.
    deadzone_rect = pointer::deadZoneSquare(deadzone_radius);
    if (!pointerTexture) log::warning("No texture is set for the pointer; it is not drawn");
    if (!use_mouse_input && !use_gamepad_input)
        log::error("No input method is selected for the pointer: choose mouse or game pad input on the pointer "
                   "component of the main camera");
}

void CustomPointer::eachFrame() {
    // With both sources enabled the mouse wins, and the pad is read only while use_mouse_input is
    // off.
    if (use_mouse_input) pointerPosition += pointer::mouseDelta(mouse_sensitivity_modifier, invert_y_axis);
    else if (use_gamepad_input) pointerPosition += pointer::gamepadDelta(thumbstick_speed_modifier, invert_y_axis);
    if (pointer_returns_to_center)
        pointer::returnToCentre(pointerPosition, deadzone_rect, instant_snapping, center_speed, Time::deltaTime());
    // Last, so that neither the input nor the pull leaves a position off the screen for the aim to
    // read.
    pointer::clampToScreen(pointerPosition);
}

void CustomPointer::onOverlayDraw() {
    if (!pointerTexture) return;
    pointer::draw(*pointerTexture, pointerPosition, center_lock);
}

void CustomPointer::reflect(TypeBuilder<CustomPointer>& t) {
    t.field("pointerTexture", &CustomPointer::pointerTexture)
        .field("use_mouse_input", &CustomPointer::use_mouse_input)
        .field("use_gamepad_input", &CustomPointer::use_gamepad_input)
        .field("pointer_returns_to_center", &CustomPointer::pointer_returns_to_center)
        .field("instant_snapping", &CustomPointer::instant_snapping)
        .field("center_speed", &CustomPointer::center_speed)
        .field("center_lock", &CustomPointer::center_lock)
        .field("invert_y_axis", &CustomPointer::invert_y_axis)
        .field("deadzone_radius", &CustomPointer::deadzone_radius)
        .field("thumbstick_speed_modifier", &CustomPointer::thumbstick_speed_modifier)
        .field("mouse_sensitivity_modifier", &CustomPointer::mouse_sensitivity_modifier)
        .classWide("pointerPosition", &CustomPointer::pointerPosition)
        .state("deadzone_rect", &CustomPointer::deadzone_rect)
        .classWide("instance", &CustomPointer::instance);
}

KZ_REGISTER_COMPONENT(CustomPointer);

}  // namespace kz
