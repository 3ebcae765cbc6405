#pragma once
// Mission 2 as a player learns to fly it, from the markers on the screen: fly at the absorber
// (its marker) and hover inside its field, letting the drag hold the ship back, until the scan
// is done; then fly through the nearest stone marker, one after another; then home to the base's
// marker. A goal that comes no nearer for a few seconds means a planet is in the way: it climbs
// away and tries again. Whenever a guard comes close it is fought the way Mission 1 is (choose, lock on, fire
// in range), and a locked enemy in range is fired at on the way.
#include "pilot/Mission1Strategy.h"
#include "pilot/PilotStrategy.h"

#include <string>

namespace kz::pilot {

class Mission2Strategy : public PilotStrategy {
public:
    void decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) override;

private:
    using Objective = ObjectiveMarkers::Marker;

    bool threatened(const Sight& seen) const;
    const Objective* goal(const Sight& seen) const;
    Vec2 steer(const Sight& seen, const Objective& target) const;

    Mission1Strategy fight_;  // how enemies are taken on
    Vec2 crosshairRest_{0, 0};
    bool restKnown_ = false;
    bool fighting_ = false;
    // Progress toward the current goal, to notice being stuck.
    unsigned long long goalId_ = 0;
    float bestDistance_ = 0;
    double bestAt_ = 0, climbUntil_ = -1;
};

}  // namespace kz::pilot
