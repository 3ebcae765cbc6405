#pragma once
// Passes the hits an Actor takes on to a PlayerHealth on the same object: the player ship is an
// Actor, so a hard collision (an asteroid, the shield) or a turret's shot costs it health
// (ChangeHealth2 with the hit's damage × `factor`), with the ship shield, the hit sound, the red
// flash and the game over of its health. The Actor itself is given a toughness it never runs
// out of, so the health decides the end, not the Actor.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Actor;
class PlayerHealth;

class ActorDamageToHealth : public Component {
public:
    float factor = 1;  // health lost per point of the Actor's damage

    void beforeFirstFrame() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<ActorDamageToHealth>& t);

private:
    void hit(float damage);

    Ref<Actor> actor_;
    Ref<PlayerHealth> health_;
};

}  // namespace kz
