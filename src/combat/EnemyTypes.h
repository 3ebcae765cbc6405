#pragma once

namespace kz {

// HealthAstroid, EnemyManager, EnemyMovement, EnemyAttack, FallowEnemy, EnemyHealth.
void registerEnemyTypes();

}  // namespace kz
