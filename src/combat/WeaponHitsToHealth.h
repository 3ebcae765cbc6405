#pragma once
// Lets the weapons' rays and beams hurt the player ship: they send "ChangeHealth" (one float,
// negative for damage) up from what they hit, which PlayerHealth does not hear. This takes it and
// passes it on to the PlayerHealth on the same object as ChangeHealth2, × `factor`. A beam hits
// every frame it touches; its damage is gathered and handed on at most once every `interval`
// seconds, so that the hit sound and the red flash come as a readable pulse, not sixty restarts a
// second. The first hit after a quiet spell is passed on at once.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class PlayerHealth;

class WeaponHitsToHealth : public Component {
public:
    float factor = 1;        // health lost per point of a hit's damage
    float interval = 0.25f;  // seconds between hand-overs to the health

    // A ray's or beam's hit: a negative amount is damage.
    void ChangeHealth(float amount);
    // Damage heard and not yet passed on.
    float pending() const { return pending_; }

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<WeaponHitsToHealth>& t);

private:
    void handOver();

    Ref<PlayerHealth> health_;
    float pending_ = 0;
    float sinceHandOver_ = 1e9f;
};

}  // namespace kz
