#include "pilot/Mission4Strategy.h"

#include "pilot/Steering.h"

namespace kz::pilot {

namespace {

// A raider in view this close is dealt with before the next shield.
constexpr float kEngage = 160;

bool isShield(const std::string& label) { return label.rfind("m4_marker_", 0) == 0; }

}  // namespace

const Mission4Strategy::Objective* Mission4Strategy::goal(const Sight& seen) const {
    const Objective* nearest = nullptr;
    for (const Objective& o : seen.objectives)
        if (isShield(o.label) && (!nearest || o.distance < nearest->distance)) nearest = &o;
    return nearest;
}

bool Mission4Strategy::threatened(const Sight& seen) const {
    for (const auto& e : seen.enemies)
        if (e.kind == EnemyMarkers::Marker::Kind::Bracket && e.distance < kEngage) return true;
    return false;
}

void Mission4Strategy::decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) {
    // The fight's memory (targets, the ship's own swing) is kept up to date every frame.
    PilotIntent fight;
    fight_.decide(seen, hand, skill, fight);
    if (seen.crosshair && !seen.locked) {
        crosshairRest_ = *seen.crosshair;
        restKnown_ = true;
    }
    const Vec2 centre = seen.screen * 0.5f;
    const Objective* target = goal(seen);
    if (!target) {
        out.aim = centre;  // every shield passed: the teleport takes over
        return;
    }
    if (threatened(seen)) {
        out = fight;
        out.thrust = 1;
        return;
    }
    out.aim = target->kind == Objective::Kind::Arrow ? turnToward(seen, target->direction)
                                                     : steerToward(seen, target->position, restKnown_ ? crosshairRest_ : centre);
    out.thrust = 1;
    out.fire = fight.fire;
}

}  // namespace kz::pilot
