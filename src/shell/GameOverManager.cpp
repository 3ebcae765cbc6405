/*
 * Checks the player's health each frame and passes a death on to the animation controller found in
 * onCreate.
 */
#include "shell/GameOverManager.h"

#include "combat/PlayerHealth.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace kz {

void GameOverManager::onCreate() { anim = Ref(getComponent<Animator>()); }

void GameOverManager::eachFrame() {
    PlayerHealth* health = playerHealth.get();
    // The health found by tag stays in a local variable, so the field remains unset and a replaced
    // ship is picked up on the next frame.
    if (!health)
        if (GameObject* ship = world().findWithTag("Player")) health = ship->getComponent<PlayerHealth>();
    if (!health || health->currentHealth > 0) return;
    if (Animator* a = anim.get()) a->setTrigger("GameOver");
}

void GameOverManager::reflect(TypeBuilder<GameOverManager>& t) {
    t.field("playerHealth", &GameOverManager::playerHealth).state("anim", &GameOverManager::anim);
}

KZ_REGISTER_COMPONENT(GameOverManager);

}  // namespace kz
