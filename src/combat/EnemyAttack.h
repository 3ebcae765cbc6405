#pragma once
// The harm a Mission 1 enemy does. While the player ship is inside the enemy's trigger shape it
// loses `attackDamage` every `timeBetweenAttacks` seconds. When the enemy reaches the Earth it
// damages it by `attackDamage` and explodes (Death): unless the energy shield is up, that is one
// more hit counted against the mission's rating, and the result window's stars follow.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class HealthAstroid;
class PlayerHealth;

class EnemyAttack : public Component {
public:
    float timeBetweenAttacks = 0.5f;
    int attackDamage = 10;   // of one contact attack, and of reaching the Earth
    Ref<GameObject> explode;  // template copied on Death: a sound source and a particle effect

private:
    Ref<GameObject> player;  // the object tagged "Player", looked up every frame
    Ref<GameObject> dunya;   // the Earth, tag "Dunya"
    Ref<PlayerHealth> playerHealth;
    Ref<PlayerHealth> dunyaHealth;
    Ref<HealthAstroid> enemyHealth;
    bool playerInRange = false;
    float timer = 0;  // seconds since the last attack (from creation for the first)
    bool isDead = false;
    Ref<GameObject> Basarili_Window;  // the result window "BolumBasarili"

public:
    void onCreate() override;
    void eachFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The enemy's explosion and removal; the energy shield calls it too.
    void Death();

    bool dead() const { return isDead; }
    bool inRange() const { return playerInRange; }

    static void reflect(TypeBuilder<EnemyAttack>& t);

private:
    void Attack();
    bool isPlayer(const Collider& other) const;
};

}  // namespace kz
