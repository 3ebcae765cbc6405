#include "combat/ShipShield.h"

#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace kz {

PlayerHealth* ShipShield::health() const {
    GameObject* ship = gemi.get();
    return ship ? ship->getComponent<PlayerHealth>() : nullptr;
}

void ShipShield::beforeFirstFrame() {
    gemi = Ref(world().findWithTag("Player"));
    if (PlayerHealth* h = health()) h->ShipShield = true;
    else log::warning("ShipShield on \"{}\": no object tagged \"Player\" with a PlayerHealth; the shield blocks nothing",
                      gameObject().path());
    defaultScale = transform().localScale();
    transform().setLocalScale(Vec3(0));
    invoke("shildKucult", shieldSure - 1);
    world().destroy(gameObject(), shieldSure);
}

void ShipShield::eachFrame() {
    const Vec3 goal = kucult ? Vec3(0) : defaultScale;
    transform().setLocalScale(lerp(transform().localScale(), goal, scaleSpeed * Time::deltaTime()));
}

void ShipShield::shildKucult() {
    kucult = true;
    liftBlock();
}

void ShipShield::onDestroy() {
    // A shield removed before its last second (its ship or the scene went first) lifts its block,
    // so the ship does not stay unhurtable for good.
    if (hasStarted() && !kucult) {
        kucult = true;
        liftBlock();
    }
}

void ShipShield::liftBlock() {
    PlayerHealth* h = health();
    if (!h) return;
    // Another shield on the same ship that is still in full strength keeps blocking: the ship
    // stays covered while any shield lives, not only until the oldest one starts to shrink.
    for (ShipShield* other : world().findObjectsOfType<ShipShield>())
        if (other != this && other->hasStarted() && !other->kucult && other->gemi == gemi) return;
    h->ShipShield = false;
}

void ShipShield::reflect(TypeBuilder<ShipShield>& t) {
    t.field("scaleSpeed", &ShipShield::scaleSpeed)
        .field("shieldSure", &ShipShield::shieldSure)
        .state("defaultScale", &ShipShield::defaultScale)
        .state("kucult", &ShipShield::kucult)
        .state("gemi", &ShipShield::gemi)
        .op("shildKucult", &ShipShield::shildKucult);
}

KZ_REGISTER_COMPONENT(ShipShield);

}  // namespace kz
