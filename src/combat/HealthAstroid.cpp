#include "combat/HealthAstroid.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"

namespace kz {

void HealthAstroid::beforeFirstFrame() {
    currentHealth = startingHealth;
    if (Transform* child = transform().find("HitParticles"))
        hitParticles = Ref(child->gameObject().getComponent<ParticleSystem>());
}

void HealthAstroid::ChangeHealth(float amount, const Vec3& hitPoint) {
    currentHealth += amount;
    if (ParticleSystem* fx = hitParticles.get()) {
        fx->transform().setPosition(hitPoint);
        fx->play();
    }
    afterChange();
}

void HealthAstroid::ChangeHealth2(float amount) {
    currentHealth -= amount;
    afterChange();
}

// The death test, then the cap. The cap applies only to a change that does not kill, so a
// heal never lifts an object that is already dying out of it.
void HealthAstroid::afterChange() {
    if (currentHealth <= 0 && !dead && canDie) {
        Die();
        return;
    }
    if (currentHealth > maxHealth) currentHealth = maxHealth;
}

void HealthAstroid::Die() {
    if (dead) return;
    dead = true;
    World& w = world();
    if (GameObject* tmpl = explosion.get()) {
        // The explosion keeps its template's own rotation: its particles are laid out for it.
        GameObject& boom = w.instantiate(*tmpl, transform().position(), tmpl->transform().rotation());
        if (auto* sound = boom.getComponentInChildren<AudioSource>()) sound->play();
        if (auto* fx = boom.getComponentInChildren<ParticleSystem>()) fx->play();
        w.destroy(boom, 3.f);
    }
    w.destroyNow(gameObject());
}

void HealthAstroid::reflect(TypeBuilder<HealthAstroid>& t) {
    t.field("canDie", &HealthAstroid::canDie)
        .field("startingHealth", &HealthAstroid::startingHealth)
        .field("maxHealth", &HealthAstroid::maxHealth)
        .field("currentHealth", &HealthAstroid::currentHealth)
        .state("hitParticles", &HealthAstroid::hitParticles)
        .field("explosion", &HealthAstroid::explosion)
        .state("dead", &HealthAstroid::dead)
        .op("ChangeHealth2", &HealthAstroid::ChangeHealth2)
        .op("Die", &HealthAstroid::Die);
}

KZ_REGISTER_COMPONENT(HealthAstroid);

}  // namespace kz
