#include "pilot/Steering.h"

#include <algorithm>
#include <cmath>

namespace kz::pilot {

namespace {

// What a player learns of the ship by flying it (pixels on a 720-line screen): the pointer's
// dead zone, where the turn is at its fastest, and how hard to turn for a target off the aim.
constexpr float kDeadZone = 40;
constexpr float kFullTurn = 440;
constexpr float kGain = 1.4f;

float withDeadZone(float want, float deadZone) {
    if (want == 0) return 0;
    return want + std::copysign(deadZone * std::min(1.f, std::abs(want) / 20.f), want);
}

}  // namespace

Vec2 steerToward(const Sight& seen, Vec2 target, Vec2 aimAt) {
    const float scale = seen.screen.y / 720.f;
    Vec2 want = (target - aimAt) * kGain;
    want = {withDeadZone(want.x, kDeadZone * scale), withDeadZone(want.y, kDeadZone * scale)};
    const float most = kFullTurn * scale, len = std::sqrt(want.x * want.x + want.y * want.y);
    if (len > most) want *= most / len;
    return seen.screen * 0.5f + want;
}

Vec2 turnToward(const Sight& seen, Vec2 direction) {
    return seen.screen * 0.5f + direction * (kFullTurn * seen.screen.y / 720.f);
}

}  // namespace kz::pilot
