/*
 * Spins an object about its own axis by a fixed angle per frame.
 */
#include "visuals/RotateUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

// Speed 100 with a 0.02 s step gives 2 degrees a frame, so 120 degrees a second at 60 frames.
void RotateUI::eachFrame() { transform().rotate(axis, speed * Time::fixedDeltaTime(), Space::Self); }

void RotateUI::reflect(TypeBuilder<RotateUI>& t) {
    t.field("axis", &RotateUI::axis).field("speed", &RotateUI::speed);
}

KZ_REGISTER_COMPONENT(RotateUI);

}  // namespace kz
