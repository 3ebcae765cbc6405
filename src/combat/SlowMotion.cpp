/*
 * Writes the time scale and physics step together each frame: 0.25 and 0.005 s with Q held, 1 and
 * 0.02 s without.
 */
#include "combat/SlowMotion.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace kz {

void SlowMotion::eachFrame() {
    if (!enableSloMo || Time::timeScale() <= 0) return;
    const float scale = Input::getKey(Key::Q) ? kSlowScale : 1.f;
    Time::setTimeScale(scale);
    Time::setFixedDeltaTime(scale * kPhysicsStep);
}

void SlowMotion::reflect(TypeBuilder<SlowMotion>& t) { t.field("enableSloMo", &SlowMotion::enableSloMo); }

KZ_REGISTER_COMPONENT(SlowMotion);

}  // namespace kz
