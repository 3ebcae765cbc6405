/*
 * Counts an enemy's health down and carries out its death. TakeDamage() subtracts and calls
 * Death() once nothing is left; Death() can also be called directly by its registered name. The
 * isDead flag is shared by both, so later hits and repeated deaths have no effect. Sinking is a
 * separate state that StartSinking() sets and eachFrame() acts on.
 */
#include "combat/EnemyHealth.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace kz {

namespace {

// Gives null both when the child is missing and when it has no particle system, so callers need
// only one check.
ParticleSystem* particlesOfChild(const GameObject& go, std::string_view child) {
    Transform* t = go.transform().find(child);
    return t ? t->gameObject().getComponent<ParticleSystem>() : nullptr;
}

}  // namespace

// Whatever currentHealth held before is replaced by startingHealth here.
void EnemyHealth::onCreate() {
    hitParticles = Ref(particlesOfChild(gameObject(), "HitParticles"));
    capsuleCollider = Ref(getComponent<CapsuleCollider>());
    currentHealth = startingHealth;
}

void EnemyHealth::eachFrame() {
    // The step is along the body's own down axis, so a tilted body slides along its tilt: at 2.5
    // units per second a 0.02 s frame moves it 0.05.
    if (isSinking) transform().translate(Vec3(0, -1, 0) * (sinkSpeed * Time::deltaTime()), Space::Self);
}

// Health is not clamped at zero: with 10 left, a hit of 25 leaves -15, which is why the death test
// is "at or below 0".
void EnemyHealth::TakeDamage(int amount, const Vec3& hitPoint) {
    if (isDead) return;
    currentHealth -= amount;
    if (ParticleSystem* fx = hitParticles.get()) {
        fx->transform().setPosition(hitPoint);
        fx->play();
    }
    if (currentHealth <= 0) Death();
}

void EnemyHealth::Death() {
    if (isDead) return;
    // Set before the effects and the score, so that a second call cannot add scoreValue again.
    isDead = true;
    // The body no longer blocks anything while it goes.
    if (CapsuleCollider* shape = capsuleCollider.get()) shape->setTrigger(true);

    World& w = world();
    if (GameObject* tmpl = explodeOBJ.get()) {
        GameObject& boom = w.instantiate(*tmpl, transform().position(), transform().rotation());
        explode_ses = Ref(boom.getComponent<AudioSource>());
        // Looked up in the new copy, not in the template, because the copy is what plays.
        explode = Ref(particlesOfChild(boom, "Explode"));
        if (ParticleSystem* fx = explode.get()) fx->play();
        if (AudioSource* sound = explode_ses.get()) {
            sound->volume = 0.5f;
            sound->play();
        }
        // The copy is an object of its own and gets 4 seconds to finish its sound and particles,
        // while the enemy itself is removed below without a delay.
        w.destroy(boom, 4.f);
    }
    // The score is reached by name; if no such value is registered, the enemy still dies but
    // nothing is added.
    if (auto* score = registry().classValue<std::int32_t>("ScoreManager", "score")) *score += scoreValue;
    w.destroy(gameObject());
}

void EnemyHealth::StartSinking() {
    // There are no navigation agents in this game; the body only stops being pushed about.
    if (auto* body = getComponent<Rigidbody>()) body->setKinematic(true);
    isSinking = true;
}

void EnemyHealth::reflect(TypeBuilder<EnemyHealth>& t) {
    t.field("startingHealth", &EnemyHealth::startingHealth)
        .field("currentHealth", &EnemyHealth::currentHealth)
        .field("sinkSpeed", &EnemyHealth::sinkSpeed)
        .field("scoreValue", &EnemyHealth::scoreValue)
        .field("explodeOBJ", &EnemyHealth::explodeOBJ)
        .state("explode_ses", &EnemyHealth::explode_ses)
        .state("explode", &EnemyHealth::explode)
        .state("hitParticles", &EnemyHealth::hitParticles)
        .state("capsuleCollider", &EnemyHealth::capsuleCollider)
        .state("isDead", &EnemyHealth::isDead)
        .state("isSinking", &EnemyHealth::isSinking)
        .op("Death", &EnemyHealth::Death)
        .op("StartSinking", &EnemyHealth::StartSinking);
}

KZ_REGISTER_COMPONENT(EnemyHealth);

}  // namespace kz
