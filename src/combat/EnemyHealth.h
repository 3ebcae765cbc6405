#pragma once
// An integer health for enemies that sink away when they die: damage plays the hit effect,
// the death shows an explosion (the child "Explode" of its copy) with its sound, adds
// `scoreValue` to the score and removes the enemy; StartSinking lets it slide down out of view.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;
class CapsuleCollider;
class ParticleSystem;

class EnemyHealth : public Component {
public:
    int startingHealth = 100;
    int currentHealth = 0;
    float sinkSpeed = 2.5f;  // units per second
    int scoreValue = 10;
    Ref<GameObject> explodeOBJ;  // template: a sound source and a child "Explode" with particles

private:
    Ref<AudioSource> explode_ses;
    Ref<ParticleSystem> explode;
    Ref<ParticleSystem> hitParticles;
    Ref<CapsuleCollider> capsuleCollider;
    bool isDead = false;
    bool isSinking = false;

public:
    void onCreate() override;
    void eachFrame() override;

    void TakeDamage(int amount, const Vec3& hitPoint);
    void Death();
    void StartSinking();

    bool dead() const { return isDead; }
    bool sinking() const { return isSinking; }

    static void reflect(TypeBuilder<EnemyHealth>& t);
};

}  // namespace kz
