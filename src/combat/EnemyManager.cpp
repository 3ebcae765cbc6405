#include "combat/EnemyManager.h"

#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace kz {

bool EnemyManager::spawn = false;

void EnemyManager::StartSpawn() { invoke("Spawn", spawnTime); }

void EnemyManager::Spawn() {
    if (!spawn) return;

    // No player ship, or a dead one: the chain ends here.
    GameObject* player = world().findWithTag("Player");
    playerHealth = Ref(player ? player->getComponent<PlayerHealth>() : nullptr);
    if (!playerHealth || playerHealth->currentHealth <= 0) return;

    if (spawnPoints.empty()) {
        // Nothing can ever be placed; saying so once and stopping beats an error every tick.
        log::error("EnemyManager on \"{}\": no spawn points are set, so no enemy can be created",
                   gameObject().name());
        return;
    }

    // The kind first, then the place: the order of the draws keeps seeded runs comparable.
    i = Random::shared().range(0, 3);
    const int point = Random::shared().range(0, static_cast<int>(spawnPoints.size()));

    const Ref<GameObject>& kind = i == 0 ? enemy0 : i == 1 ? enemy1 : enemy2;
    GameObject* at = spawnPoints[static_cast<size_t>(point)].get();
    if (!kind)
        log::error("EnemyManager on \"{}\": enemy{} is not set; this tick creates nothing", gameObject().name(), i);
    else if (!at)
        log::error("EnemyManager on \"{}\": spawn point {} is missing; this tick creates nothing",
                   gameObject().name(), point);
    else
        world().instantiate(*kind, at->transform().position(), at->transform().rotation());

    invoke("Spawn", spawnTime);
}

void EnemyManager::reflect(TypeBuilder<EnemyManager>& t) {
    t.state("playerHealth", &EnemyManager::playerHealth)
        .field("spawnTime", &EnemyManager::spawnTime)
        .field("spawnPoints", &EnemyManager::spawnPoints)
        .field("enemy0", &EnemyManager::enemy0)
        .field("enemy1", &EnemyManager::enemy1)
        .field("enemy2", &EnemyManager::enemy2)
        .classWide("spawn", &EnemyManager::spawn)
        .state("i", &EnemyManager::i)
        .op("StartSpawn", &EnemyManager::StartSpawn)
        .op("Spawn", &EnemyManager::Spawn);
}

KZ_REGISTER_COMPONENT(EnemyManager);

}  // namespace kz
