#include "combat/EnemyMovement.h"

#include "combat/HealthAstroid.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace kz {

namespace {

// From `from` toward `to` by at most maxStep, never past it.
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
    const Vec3 d = to - from;
    const float dist = glm::length(d);
    if (dist <= maxStep || dist == 0) return to;
    return from + d * (maxStep / dist);
}

}  // namespace

void EnemyMovement::onCreate() {
    if (GameObject* smoke = shieldSmoke.get()) smoke->setActive(false);
    if (GameObject* earth = world().findWithTag("Dunya")) {
        player = Ref(earth);
        playerHealth = Ref(earth->getComponent<PlayerHealth>());
    }
    enemyHealth = Ref(getComponent<HealthAstroid>());
}

void EnemyMovement::eachPhysicsStep() {
    // Without an Earth there is nothing to fly at. A side without a health component counts as
    // alive: nothing can bring it to 0.
    GameObject* earth = player.get();
    if (!earth) return;
    if (PlayerHealth* h = playerHealth.get(); h && h->currentHealth <= 0) return;
    if (HealthAstroid* own = enemyHealth.get(); own && own->currentHealth <= 0) return;
    Transform& t = transform();
    t.setPosition(moveTowards(t.position(), earth->transform().position(), speed * Time::fixedDeltaTime()));
}

void EnemyMovement::reflect(TypeBuilder<EnemyMovement>& t) {
    t.state("player", &EnemyMovement::player)
        .state("playerHealth", &EnemyMovement::playerHealth)
        .state("enemyHealth", &EnemyMovement::enemyHealth)
        .field("speed", &EnemyMovement::speed)
        .field("shieldSmoke", &EnemyMovement::shieldSmoke);
}

KZ_REGISTER_COMPONENT(EnemyMovement);

}  // namespace kz
