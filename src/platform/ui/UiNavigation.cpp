/*
 * Scores widgets by their centres to find the one an arrow key steps to, and sizes a slider's key
 * step; neither function keeps state.
 */
#include "platform/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kz {

Selectable* nextInDirection(const UiRect& from, NavDirection dir, const std::vector<NavCandidate>& candidates,
                            const Selectable* current) {
    const Vec2 d = dir == NavDirection::Up     ? Vec2{0, 1}
                   : dir == NavDirection::Down ? Vec2{0, -1}
                   : dir == NavDirection::Left ? Vec2{-1, 0}
                                               : Vec2{1, 0};
    const Vec2 c = from.center();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const NavCandidate& n : candidates) {
        if (!n.selectable || n.selectable == current) continue;
        const Vec2 v = n.rect.center() - c;
        const float ahead = v.x * d.x + v.y * d.y;
        if (ahead <= 1) continue;  // beside or behind
        const float aside = std::abs(v.x * d.y - v.y * d.x);
        // The lowest score wins: 100 ahead in line scores 100 and beats 50 ahead with 30 aside,
        // which scores 50 + 75 = 125. On a tie the earlier candidate stays.
        const float score = ahead + 2.5f * aside;
        if (score < bestScore) bestScore = score, best = n.selectable;
    }
    return best;
}

float sliderStep(float minValue, float maxValue, bool wholeNumbers) {
    const float step = std::abs(maxValue - minValue) / 20;
    // A range of 0 to 5 gives 0.25, which would round to 0 and leave a whole-number slider stuck.
    return wholeNumbers ? std::max(1.f, std::round(step)) : step;
}

}  // namespace kz
