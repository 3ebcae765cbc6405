/*
 * Moves an object a fraction of its remaining distance each frame.
 */
#include "visuals/MoveObject.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace kz {

void MoveObject::eachFrame() {
    // A rate of 2 over 0.02 s gives 0.04; the upper limit keeps a long frame from overshooting.
    const float share = std::clamp(hız * Time::deltaTime(), 0.f, 1.f);
    transform().setPosition(lerp(transform().position(), toPos, share));
}

void MoveObject::reflect(TypeBuilder<MoveObject>& t) { t.field("hız", &MoveObject::hız).field("toPos", &MoveObject::toPos); }

KZ_REGISTER_COMPONENT(MoveObject);

}  // namespace kz
