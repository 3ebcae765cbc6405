#include "combat/EnemyAttack.h"

#include "combat/HealthAstroid.h"
#include "combat/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace kz {

void EnemyAttack::onCreate() {
    // The ship is known from the start too, so an enemy created right on top of it (its first
    // contacts come before its first frame) does not miss it.
    if (GameObject* ship = world().findWithTag("Player")) {
        player = Ref(ship);
        playerHealth = Ref(ship->getComponent<PlayerHealth>());
    }
    Basarili_Window = Ref(world().find("BolumBasarili"));
    dunya = Ref(world().findWithTag("Dunya"));
    if (GameObject* earth = dunya.get()) dunyaHealth = Ref(earth->getComponent<PlayerHealth>());
    enemyHealth = Ref(getComponent<HealthAstroid>());
}

void EnemyAttack::eachFrame() {
    // A frame without a player ship keeps the last one known.
    if (GameObject* ship = world().findWithTag("Player"); ship && ship != player.get()) {
        player = Ref(ship);
        playerHealth = Ref(ship->getComponent<PlayerHealth>());
    }
    timer += Time::deltaTime();
    HealthAstroid* own = enemyHealth.get();
    if (timer >= timeBetweenAttacks && playerInRange && (!own || own->currentHealth > 0)) Attack();
}

void EnemyAttack::Attack() {
    timer = 0;
    PlayerHealth* target = playerHealth.get();
    if (target && target->currentHealth > 0 && !isDead) target->ChangeHealth2(static_cast<float>(attackDamage));
}

// The ship's shape may sit on a child of the ship's body; it is the ship all the same.
bool EnemyAttack::isPlayer(const Collider& other) const {
    const GameObject* ship = player.get();
    if (!ship) return false;
    if (&other.gameObject() == ship) return true;
    const Rigidbody* body = other.attachedRigidbody();
    return body && &body->gameObject() == ship;
}

void EnemyAttack::onTriggerEnter(Collider& other) {
    if (isDead) return;
    if (isPlayer(other)) playerInRange = true;
    if (GameObject* earth = dunya.get(); earth && &other.gameObject() == earth) {
        if (PlayerHealth* h = dunyaHealth.get(); h && h->currentHealth > 0)
            h->ChangeHealth2(static_cast<float>(attackDamage));
        Death();  // also when the Earth is already at 0: the hit still counts
    }
}

void EnemyAttack::onTriggerExit(Collider& other) {
    if (isPlayer(other)) playerInRange = false;
}

void EnemyAttack::Death() {
    // Once only: an enemy that the shield and the Earth both reach in one step is one hit, with
    // one explosion.
    if (isDead) return;
    World& w = world();
    if (GameObject* tmpl = explode.get()) {
        GameObject& boom = w.instantiate(*tmpl, transform().position(), transform().rotation());
        if (auto* sound = boom.getComponentInChildren<AudioSource>(); sound && sound->isActiveAndEnabled())
            sound->play();
        if (auto* fx = boom.getComponentInChildren<ParticleSystem>()) fx->play();
        w.destroy(boom, 3.f);
    }
    isDead = true;
    w.destroy(gameObject());

    // Mission 1 counts the hit against its rating and the result window shows it at once
    // (reached through the registry and a named message: missions build on combat, not the
    // other way round).
    if (!w.find("EnergyShield"))
        if (auto* hits = registry().classValue<int>("Mission1Manager", "carpanGT_adet")) ++*hits;
    if (GameObject* window = Basarili_Window.get()) kz::sendMessage(*window, "setStarsMission1");
}

void EnemyAttack::reflect(TypeBuilder<EnemyAttack>& t) {
    t.field("timeBetweenAttacks", &EnemyAttack::timeBetweenAttacks)
        .field("attackDamage", &EnemyAttack::attackDamage)
        .field("explode", &EnemyAttack::explode)
        .state("player", &EnemyAttack::player)
        .state("dunya", &EnemyAttack::dunya)
        .state("playerHealth", &EnemyAttack::playerHealth)
        .state("dunyaHealth", &EnemyAttack::dunyaHealth)
        .state("enemyHealth", &EnemyAttack::enemyHealth)
        .state("playerInRange", &EnemyAttack::playerInRange)
        .state("timer", &EnemyAttack::timer)
        .state("isDead", &EnemyAttack::isDead)
        .state("Basarili_Window", &EnemyAttack::Basarili_Window)
        .op("Death", &EnemyAttack::Death);
}

KZ_REGISTER_COMPONENT(EnemyAttack);

}  // namespace kz
