#include "pilot/Mission2Strategy.h"

#include "pilot/Steering.h"

#include <algorithm>
#include <cmath>

namespace kz::pilot {

namespace {

// How hard the climb away from something in the way turns (pixels on a 720-line screen).
constexpr float kFullTurn = 440;
// The absorber's field reaches 2100 m; hovering well inside it keeps the scan going.
constexpr float kHoverAt = 1450;
// A guard this close is dealt with first (nearer still when it is behind the ship).
constexpr float kEngageInView = 480, kEngageBehind = 260;
// The fight ends once no guard is within this distance.
constexpr float kDisengage = 650;
// Flying at a stone or the base that has come no nearer for this long, the ship is stuck (on a
// planet in the way): it climbs away for a while and tries again.
constexpr double kStuckAfter = 3, kClimbFor = 1.6;
constexpr float kProgress = 15;

bool isStone(const std::string& label) { return label == "hud_moon_stone" || label == "hud_mars_stone"; }

}  // namespace

bool Mission2Strategy::threatened(const Sight& seen) const {
    for (const auto& e : seen.enemies) {
        const bool inView = e.kind == EnemyMarkers::Marker::Kind::Bracket;
        const float reach = fighting_ ? kDisengage : (inView ? kEngageInView : kEngageBehind);
        if (e.distance < reach) return true;
    }
    return false;
}

const Mission2Strategy::Objective* Mission2Strategy::goal(const Sight& seen) const {
    // The nearest stone, else the base, else the absorber: the order the mission asks for them.
    const Objective* stone = nullptr;
    const Objective* base = nullptr;
    const Objective* absorber = nullptr;
    for (const Objective& o : seen.objectives) {
        if (isStone(o.label) && (!stone || o.distance < stone->distance)) stone = &o;
        if (o.label == "hud_base") base = &o;
        if (o.label == "hud_absorber") absorber = &o;
    }
    if (stone) return stone;
    if (base) return base;
    return absorber;
}

Vec2 Mission2Strategy::steer(const Sight& seen, const Objective& target) const {
    if (target.kind == Objective::Kind::Arrow) return turnToward(seen, target.direction);
    return steerToward(seen, target.position, restKnown_ ? crosshairRest_ : seen.screen * 0.5f);
}

void Mission2Strategy::decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) {
    // The fight's memory (targets, the ship's own swing) is kept up to date every frame.
    PilotIntent fight;
    fight_.decide(seen, hand, skill, fight);
    if (seen.crosshair && !seen.locked) {
        crosshairRest_ = *seen.crosshair;
        restKnown_ = true;
    }
    fighting_ = threatened(seen);
    if (fighting_) {
        out = fight;
        return;
    }
    const Objective* target = goal(seen);
    if (!target) {
        out.aim = seen.screen * 0.5f;
        return;
    }
    // Stuck against something in the way: pull the nose up and away before trying again.
    if (target->id != goalId_ || target->distance < bestDistance_ - kProgress) {
        if (target->id != goalId_) climbUntil_ = -1;
        goalId_ = target->id;
        bestDistance_ = target->distance;
        bestAt_ = hand.now;
    }
    const bool hovering = target->label == "hud_absorber";
    if (!hovering && hand.now - bestAt_ > kStuckAfter) {
        climbUntil_ = hand.now + kClimbFor;
        bestAt_ = climbUntil_;
        bestDistance_ = target->distance;
    }
    if (hand.now < climbUntil_) {
        out.aim = seen.screen * 0.5f + Vec2(0, kFullTurn * seen.screen.y / 720.f);
        out.thrust = 1;
        return;
    }
    out.aim = steer(seen, *target);
    // Hover in the absorber's field: thrust only while the drag has pushed the ship out past the
    // hovering distance. Everything else is flown to at full thrust.
    out.thrust = hovering ? (target->distance > kHoverAt ? 1 : 0) : 1;
    out.fire = fight.fire;
}

}  // namespace kz::pilot
