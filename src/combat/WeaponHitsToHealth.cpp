/*
 * Hits are summed into one pending amount. Both the hit itself and the frame tick try to empty it,
 * whichever first finds the interval elapsed, and each completed hand-over restarts that interval.
 */
#include "combat/WeaponHitsToHealth.h"

#include "combat/PlayerHealth.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void WeaponHitsToHealth::beforeFirstFrame() { health_ = Ref(getComponent<PlayerHealth>()); }

void WeaponHitsToHealth::ChangeHealth(float amount) {
    // The sign flips here: with a factor of 2, an amount of -3 adds 6 to the pending damage.
    pending_ -= amount * factor;
    if (sinceHandOver_ >= interval) handOver();
}

void WeaponHitsToHealth::eachFrame() {
    sinceHandOver_ += Time::deltaTime();
    if (pending_ != 0 && sinceHandOver_ >= interval) handOver();
}

void WeaponHitsToHealth::handOver() {
    if (!health_) health_ = Ref(getComponent<PlayerHealth>());
    PlayerHealth* h = health_.get();
    if (!h || pending_ == 0) return;
    const float damage = pending_;
    // Cleared before the call, so a hit arriving from inside ChangeHealth2 would start a new sum
    // instead of being wiped.
    pending_ = 0;
    sinceHandOver_ = 0;
    h->ChangeHealth2(damage);
}

void WeaponHitsToHealth::reflect(TypeBuilder<WeaponHitsToHealth>& t) {
    t.field("factor", &WeaponHitsToHealth::factor)
        .field("interval", &WeaponHitsToHealth::interval)
        .op("ChangeHealth", &WeaponHitsToHealth::ChangeHealth);
}

KZ_REGISTER_COMPONENT(WeaponHitsToHealth);

}  // namespace kz
