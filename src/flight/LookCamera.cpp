/*
 * Turns the camera from the mouse axes, keeping the vertical angle in rotY and reading the
 * horizontal one back from the transform.
 */
#include "flight/LookCamera.h"

#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace kz {

namespace {
constexpr int kRightMouseButton = 1;
}

void LookCamera::beforeFirstFrame() {
    // The mouse turns the camera, so a physics body must not.
    if (auto* body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

void LookCamera::eachFrame() {
    if (Input::getMouseButton(kRightMouseButton)) {
        // Accumulated in a field because an angle read back from a rotation may come wrapped, -10
        // as 350, which would defeat the limits.
        rotY = std::clamp(rotY + Input::getAxis("Mouse Y") * mouseSensitivityY, -89.5f, 89.5f);
        const float y = transform().localEulerAngles().y + Input::getAxis("Mouse X") * mouseSensitivityX;
        // The roll is set to 0, so the view stays level relative to its parent.
        transform().setLocalEulerAngles({-rotY, y, 0});
    }
    if (Input::getKey(Key::U)) transform().setLocalPosition({0, 3500, 0});
}

void LookCamera::reflect(TypeBuilder<LookCamera>& t) {
    t.field("mouseSensitivityX", &LookCamera::mouseSensitivityX)
        .field("mouseSensitivityY", &LookCamera::mouseSensitivityY)
        .state("rotY", &LookCamera::rotY);
}

KZ_REGISTER_COMPONENT(LookCamera);

}  // namespace kz
