#pragma once
// Mission 1 as a player learns to fly it: defend the Earth by shooting down the enemies before
// they reach it. Go for the enemy the gun reaches now (first one already moving away), else
// the nearest one coming in; steer so that it passes under the crosshair until the gun locks
// on (or, off screen, turn toward its arrow), keep it in view, and fire while the HUD says it
// is in range, letting go before the gun overheats.
//
// Like a practised player it knows its ship: how far the picture swings for a given push of the
// pointer. With that it makes up for its reaction time: where a target is now is where it was
// seen, moved on as it was moving, less the swing of the ship's own turning since.
#include "pilot/PilotStrategy.h"

#include <deque>
#include <map>

namespace kz::pilot {

class Mission1Strategy : public PilotStrategy {
public:
    void decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) override;

private:
    struct Track {
        Vec2 position{0, 0};
        Vec2 velocity{0, 0};  // on the screen as seen, pixels a second (720 lines)
        double time = -1;
    };
    struct Felt {
        double time = 0;
        Vec2 drift{0, 0};  // how the ship's own turning moves the picture, pixels a second
    };

    void feelTurn(const Sight& seen, const Hand& hand);
    Vec2 driftAt(double time) const;
    Vec2 driftSince(double time) const;
    void track(const Sight& seen);
    Vec2 ownMotion(const EnemyMarkers::Marker& m, double seenAt) const;
    Vec2 whereNow(const EnemyMarkers::Marker& m, const Sight& seen, const Hand& hand) const;
    const EnemyMarkers::Marker* choose(const Sight& seen);
    Vec2 acquire(const Sight& seen, Vec2 target, Vec2 targetMotion, Vec2 under) const;
    Vec2 keepInView(const Sight& seen, Vec2 target, Vec2 targetMotion) const;

    unsigned long long target_ = 0;                       // the enemy chosen, by its marker
    std::map<unsigned long long, float> lastDistance_;   // each enemy's distance at the last look
    std::map<unsigned long long, Track> tracks_;
    std::deque<Felt> felt_;
    Vec2 drift_{0, 0};
    double lastNow_ = -1;
    Vec2 crosshairRest_{0, 0};  // where the crosshair sits without a lock
    bool restKnown_ = false;
    bool triggerHeld_ = false;
};

}  // namespace kz::pilot
