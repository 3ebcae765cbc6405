/*
 * Every physics step sets the rush speed afresh on the tagged enemies that have an EnemyMovement,
 * so one that appears while the shield is up is caught on the next step. Trigger and collision
 * contacts both end in touched.
 */
#include "combat/EnergyShield.h"

#include "combat/EnemyAttack.h"
#include "combat/EnemyMovement.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace kz {

void EnergyShield::eachPhysicsStep() {
    enemies_.clear();
    for (GameObject* g : world().findAllWithTag("Enemy")) {
        enemies_.push_back(Ref(g));
        if (EnemyMovement* m = g->getComponent<EnemyMovement>()) {
            m->speed = kRushSpeed;
            if (GameObject* smoke = m->shieldSmoke.get()) smoke->setActive(true);
        }
    }
}

// Death goes through the enemy's own EnemyAttack; a tagged object without one is left alone.
void EnergyShield::touched(GameObject& other) {
    if (!other.compareTag("Enemy")) return;
    if (EnemyAttack* attack = other.getComponent<EnemyAttack>()) attack->Death();
}

void EnergyShield::onTriggerEnter(Collider& other) { touched(other.gameObject()); }

void EnergyShield::onCollisionEnter(const Collision& collision) {
    if (GameObject* g = collision.gameObject.get()) touched(*g);
}

void EnergyShield::reflect(TypeBuilder<EnergyShield>& t) { (void)t; }

KZ_REGISTER_COMPONENT(EnergyShield);

}  // namespace kz
