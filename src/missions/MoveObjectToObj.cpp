/*
 * Steps its object toward the target's current position each frame.
 */
#include "missions/MoveObjectToObj.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void MoveObjectToObj::eachFrame() {
    const GameObject* target = toPos.get();
    if (!target) return;
    const Vec3 from = transform().position(), to = target->transform().position();
    const Vec3 way = to - from;
    const float left = glm::length(way), step = Time::deltaTime() * hız;
    // Landing when left <= step prevents overshoot and a division by zero on arrival. With a step
    // of 1, 4 units left means moving a quarter of the way.
    transform().setPosition(left <= step ? to : from + way * (step / left));
}

void MoveObjectToObj::reflect(TypeBuilder<MoveObjectToObj>& t) {
    t.field("hız", &MoveObjectToObj::hız).field("toPos", &MoveObjectToObj::toPos);
}

KZ_REGISTER_COMPONENT(MoveObjectToObj);

}  // namespace kz
