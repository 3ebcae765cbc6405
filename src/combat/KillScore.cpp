#include "combat/KillScore.h"

#include "combat/HealthAstroid.h"

namespace kz {

void KillScore::onDestroy() {
    // HealthAstroid.Die marks the health dead before it removes the object.
    if (const auto* health = getComponent<HealthAstroid>(); health && health->isDead())
        if (auto* score = registry().classValue<std::int32_t>("ScoreManager", "score")) *score += scoreValue;
}

void KillScore::reflect(TypeBuilder<KillScore>& t) { t.field("scoreValue", &KillScore::scoreValue); }

KZ_REGISTER_COMPONENT(KillScore);

}  // namespace kz
