#pragma once
// Mission 4 as a player learns to fly it, from the markers on the screen: fly at full thrust
// into the nearest moon's shield marker, then the next, until none is left (a passed shield's
// marker goes). A raider that comes close is fought the way Mission 1's enemies are (lock on,
// fire in range); one locked and in range on the way is fired at without turning from the goal.
#include "pilot/Mission1Strategy.h"
#include "pilot/PilotStrategy.h"

namespace kz::pilot {

class Mission4Strategy : public PilotStrategy {
public:
    void decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) override;

private:
    using Objective = ObjectiveMarkers::Marker;

    const Objective* goal(const Sight& seen) const;
    bool threatened(const Sight& seen) const;

    Mission1Strategy fight_;  // how a raider is taken on
    Vec2 crosshairRest_{0, 0};
    bool restKnown_ = false;
};

}  // namespace kz::pilot
