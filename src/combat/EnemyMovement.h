#pragma once
// Flies a Mission 1 enemy in a straight line at the Earth (the object tagged "Dunya") at
// `speed` units per second, moved by its transform in each physics step, while both the enemy
// and the Earth are alive. It never turns the enemy and uses no physics force.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class HealthAstroid;
class PlayerHealth;

class EnemyMovement : public Component {
private:
    Ref<GameObject> player;          // the Earth (the historical name says "player")
    Ref<PlayerHealth> playerHealth;  // the Earth's health
    Ref<HealthAstroid> enemyHealth;  // own health

public:
    float speed = 50;             // the energy shield raises it to 800 while it pulls enemies in
    Ref<GameObject> shieldSmoke;  // shown while an energy shield pulls the enemy

    void onCreate() override;
    void eachPhysicsStep() override;

    static void reflect(TypeBuilder<EnemyMovement>& t);
};

}  // namespace kz
