/*
 * Hooks a damage callback into the Actor beside it, so that every hit is scaled and handed to the
 * PlayerHealth, and takes the callback off again on destruction.
 */
#include "combat/ActorDamageToHealth.h"

#include "combat/PlayerHealth.h"
#include "platform/core/GameObject.h"
#include "platform/packages/Actor.h"

namespace kz {

void ActorDamageToHealth::beforeFirstFrame() {
    actor_ = Ref(getComponent<Actor>());
    health_ = Ref(getComponent<PlayerHealth>());
    // The callback holds a Ref and looks it up at each hit, so it does not rely on a bare pointer
    // to this component.
    if (Actor* a = actor_.get())
        a->onDamage = [self = Ref<ActorDamageToHealth>(this)](float damage, const Vec3&) {
            if (ActorDamageToHealth* link = self.get()) link->hit(damage);
        };
}

void ActorDamageToHealth::onDestroy() {
    if (Actor* a = actor_.get()) a->onDamage = nullptr;
}

void ActorDamageToHealth::hit(float damage) {
    if (PlayerHealth* h = health_.get()) h->ChangeHealth2(damage * factor);
}

void ActorDamageToHealth::reflect(TypeBuilder<ActorDamageToHealth>& t) {
    t.field("factor", &ActorDamageToHealth::factor);
}

KZ_REGISTER_COMPONENT(ActorDamageToHealth);

}  // namespace kz
