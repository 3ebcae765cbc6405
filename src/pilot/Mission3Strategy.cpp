#include "pilot/Mission3Strategy.h"

#include "pilot/Steering.h"

namespace kz::pilot {

namespace {

// Behind the chase camera the ship is some 150 pixels long (on 720 lines); from the mission's
// own camera far less.
constexpr float kChaseViewShip = 60;

bool chaseView(const Sight& seen) { return seen.ship && seen.shipSize >= kChaseViewShip; }

}  // namespace

void Mission3Strategy::decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) {
    // The fight's memory (targets, the ship's own swing) is kept up to date every frame.
    PilotIntent fight;
    fight_.decide(seen, hand, skill, fight);
    if (seen.crosshair && !seen.locked) {
        crosshairRest_ = *seen.crosshair;
        restKnown_ = true;
    }
    const Vec2 centre = seen.screen * 0.5f;
    if (!chaseView(seen)) {
        out.aim = centre;  // the mission shows something: watch
        return;
    }
    if (!seen.enemies.empty()) {
        out = fight;
        bool inReach = false;
        for (const auto& e : seen.enemies) inReach = inReach || e.inRange;
        out.thrust = inReach ? 0 : 1;
        return;
    }
    for (const auto& o : seen.objectives)
        if (o.label == "hud_portal") {
            out.aim = o.kind == ObjectiveMarkers::Marker::Kind::Arrow
                          ? turnToward(seen, o.direction)
                          : steerToward(seen, o.position, restKnown_ ? crosshairRest_ : centre);
            out.thrust = 1;
            return;
        }
    // The towers are down and the shield still stands: hold off and wait for the shooters.
    out.aim = centre;
}

}  // namespace kz::pilot
