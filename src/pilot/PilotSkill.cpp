/*
 * Holds the two named skill presets and the easing that sets how far the hand moves in a frame.
 */
#include "pilot/PilotSkill.h"

#include <cmath>

namespace kz::pilot {

std::optional<PilotSkill> skillNamed(std::string_view name) {
    if (name == "human") {
        PilotSkill s;
        s.name = "human";
        s.reactionTime = 0.25f;
        s.handSpeed = 2500;
        s.aimNoise = 10;
        s.wobbleTime = 0.3f;
        s.stopFiringAt = 150;
        s.resumeFiringAt = 40;
        return s;
    }
    if (name == "perfect") {
        PilotSkill s;
        s.name = "perfect";
        s.stopFiringAt = 185;
        s.resumeFiringAt = 120;
        return s;
    }
    return std::nullopt;
}

float handShare(float dt) {
    constexpr float kPerSixtieth = 0.35f;
    // The rest shrinks by 0.65 per sixtieth: 1/30 s gives 1 - 0.65 * 0.65 = 0.5775.
    return 1.f - std::pow(1.f - kPerSixtieth, dt * 60.f);
}

}  // namespace kz::pilot
