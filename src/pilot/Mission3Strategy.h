#pragma once
// Mission 3 as a player learns to fly it, from what the screen shows: take the towers one at a
// time the way Mission 1's enemies are taken (choose the most urgent, lock on, fire while the
// HUD says it is in range, mind the gun's heat), flying in at full thrust until the gun reaches
// a tower and coasting from there. With the towers down it holds off the shield and watches the
// shooters' run: while the mission's own camera has the view (the ship small on the screen or
// not on it at all) it leaves the controls alone. Once the portal's marker shows it flies into
// it.
#include "pilot/Mission1Strategy.h"
#include "pilot/PilotStrategy.h"

namespace kz::pilot {

class Mission3Strategy : public PilotStrategy {
public:
    void decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) override;

private:
    Mission1Strategy fight_;  // how the towers are taken on
    Vec2 crosshairRest_{0, 0};
    bool restKnown_ = false;
};

}  // namespace kz::pilot
