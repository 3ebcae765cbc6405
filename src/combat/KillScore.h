#pragma once
// The points an object is worth when the player destroys it: on an object with a HealthAstroid,
// its death by that health (shot down) adds `scoreValue` to the mission's score
// (ScoreManager.score). Going any other way — an enemy that reaches the Earth and explodes
// there, the scene ending — awards nothing. Scene data decides what carries it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class KillScore : public Component {
public:
    int scoreValue = 10;

    void onDestroy() override;

    static void reflect(TypeBuilder<KillScore>& t);
};

}  // namespace kz
