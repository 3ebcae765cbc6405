/*
 * Eases an object toward a point by a share of the remaining way, with its removal already
 * scheduled at the start.
 */
#include "missions/StartShipsMoving.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace kz {

void StartShipsMoving::beforeFirstFrame() { world().destroy(gameObject(), LifeTime); }

void StartShipsMoving::eachFrame() {
    if (GameObject* point = Fpoint.get()) {
        Transform& t = transform();
        // With Hız 2 and a 0.02 s frame the share is 0.04: 100 units away, the ship moves 4, then
        // 3.84.
        t.setPosition(lerp(t.position(), point->transform().position(), Hız * Time::deltaTime()));
    }
}

void StartShipsMoving::reflect(TypeBuilder<StartShipsMoving>& t) {
    t.field("Hız", &StartShipsMoving::Hız)
        .field("Fpoint", &StartShipsMoving::Fpoint)
        .field("LifeTime", &StartShipsMoving::LifeTime);
}

KZ_REGISTER_COMPONENT(StartShipsMoving);

}  // namespace kz
