#pragma once
// Watches the player's health and, from the frame it reaches 0 or less, sets the game-over
// trigger "GameOver" on its own object's animation controller, again every frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;
class PlayerHealth;

class GameOverManager : public Component {
public:
    // The player ship's health. A ship made from a template at the start of the mission cannot
    // be named in scene data; while this is unset, the PlayerHealth of the object tagged
    // "Player" is watched instead (looked up each frame until there is one).
    Ref<PlayerHealth> playerHealth;

private:
    Ref<Animator> anim;  // the controller on this object, fetched on creation

public:
    void onCreate() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<GameOverManager>& t);
};

}  // namespace kz
