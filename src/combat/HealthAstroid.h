#pragma once
// The float health of everything the player shoots at: enemies, asteroids and other targets.
// The gun damages it directly (ChangeHealth with a negative amount and the hit point, which
// also plays the hit effect there); projectiles send the named message "ChangeHealth2" with a
// positive damage. At 0 health the object explodes: a copy of `explosion` plays its sound and
// particles where the object was, and the object is removed at once.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class ParticleSystem;

class HealthAstroid : public Component {
public:
    bool canDie = true;          // false: health may fall to 0 and below and the object stays
    float startingHealth = 100;  // set before the first frame
    float maxHealth = 100;       // upper bound after a change that does not kill
    float currentHealth = 0;

private:
    Ref<ParticleSystem> hitParticles;  // on the child "HitParticles", if there is one

public:
    Ref<GameObject> explosion;  // template copied on death: a sound source and a particle effect

private:
    bool dead = false;

public:
    void beforeFirstFrame() override;

    // Adds amount (negative: damage) and plays the hit effect at hitPoint.
    void ChangeHealth(float amount, const Vec3& hitPoint);
    // Subtracts amount (positive: damage); the receiver of the message "ChangeHealth2".
    void ChangeHealth2(float amount);
    void Die();

    bool isDead() const { return dead; }

    static void reflect(TypeBuilder<HealthAstroid>& t);

private:
    void afterChange();
};

}  // namespace kz
