/*
 * Applies one frame's step about Y, then the same about X in self space, so the X turn uses the
 * axis already tilted by the Y turn.
 */
#include "combat/RotateAstreoid.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void RotateAstreoid::eachFrame() {
    const float step = speed * Time::deltaTime();
    transform().rotate(Vec3(0, -step, 0), Space::Self);
    transform().rotate(Vec3(-step, 0, 0), Space::Self);
}

void RotateAstreoid::reflect(TypeBuilder<RotateAstreoid>& t) { t.field("speed", &RotateAstreoid::speed); }

KZ_REGISTER_COMPONENT(RotateAstreoid);

}  // namespace kz
