/*
 * Recomputes the wanted visibility each frame from the last input device, unless a steering source
 * read once at the start overrides it.
 */
#include "flight/TouchControls.h"

#include "flight/ControlSettings.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace kz {

void TouchControls::beforeFirstFrame() {
    pinned_ = static_cast<int>(ControlSettings::read().steering);
    // Sets the visibility at once instead of waiting for the first frame update.
    eachFrame();
}

void TouchControls::eachFrame() {
    bool show = Input::lastDevice() == InputDevice::Touch;
    switch (static_cast<SteeringSource>(pinned_)) {
        case SteeringSource::Auto: break;
        case SteeringSource::Joystick: show = true; break;
        case SteeringSource::Pointer:
        case SteeringSource::Pad: show = false; break;
    }
    // setActive is called just on a change, and null entries are skipped.
    for (const Ref<GameObject>& control : controls)
        if (GameObject* go = control.get(); go && go->activeSelf() != show) go->setActive(show);
}

void TouchControls::reflect(TypeBuilder<TouchControls>& t) { t.field("controls", &TouchControls::controls); }

KZ_REGISTER_COMPONENT(TouchControls);

}  // namespace kz
