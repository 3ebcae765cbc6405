/*
 * Enters the enemy components, the health they share with other targets, the markers and the kill
 * score in the type registry when registerEnemyTypes is called, each under a string that repeats
 * its class name exactly.
 */
#include "combat/EnemyTypes.h"

#include "combat/EnemyAttack.h"
#include "combat/EnemyHealth.h"
#include "combat/EnemyManager.h"
#include "combat/EnemyMarkers.h"
#include "combat/EnemyMovement.h"
#include "combat/FallowEnemy.h"
#include "combat/HealthAstroid.h"
#include "combat/KillScore.h"

namespace kz {

void registerEnemyTypes() {
    registry().add<HealthAstroid>("HealthAstroid");
    registry().add<EnemyManager>("EnemyManager");
    registry().add<EnemyMovement>("EnemyMovement");
    registry().add<EnemyAttack>("EnemyAttack");
    registry().add<FallowEnemy>("FallowEnemy");
    registry().add<EnemyHealth>("EnemyHealth");
    registry().add<EnemyMarkers>("EnemyMarkers");
    registry().add<KillScore>("KillScore");
}

}  // namespace kz
