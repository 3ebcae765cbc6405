#pragma once
// What a mission teaches the scripted pilot. The pilot itself only sees (Sight) and moves the
// devices; a strategy turns what it sees into what it wants done: where the aiming pointer
// should be, whether the trigger is held, whether to thrust.
//
// Teaching it a new mission: write a class like Mission1Strategy (one header and source in this
// folder) that decides from the Sight alone, and add its scene name to the table in
// PilotStrategy.cpp. A strategy keeps its own memory between frames (the target it chose, the
// gun's heat cycle); the pilot makes a new one each time that scene is loaded. If it needs
// something on the screen that Sight does not read yet, add it to Sight (Sight.h).
#include "pilot/PilotSkill.h"
#include "pilot/Sight.h"

#include <memory>
#include <optional>
#include <string_view>

namespace kz::pilot {

// What the pilot knows without looking: the time it acts at and where its hand has put the
// aiming pointer (a person feels the mouse; the eyes are a reaction time behind).
struct Hand {
    double now = 0;
    Vec2 pointer{0, 0};
};

struct PilotIntent {
    std::optional<Vec2> aim;  // where the aiming pointer should be, screen pixels; none: leave it
    bool fire = false;        // hold the trigger
    int thrust = 0;           // +1 afterburner, -1 slow flight, 0 neither
};

class PilotStrategy {
public:
    virtual ~PilotStrategy() = default;
    // Each frame while the flight HUD is up, with what the pilot saw a reaction time ago.
    virtual void decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) = 0;
};

// The strategy for a scene, or none where the pilot has nothing to do.
std::unique_ptr<PilotStrategy> strategyFor(std::string_view scene);

}  // namespace kz::pilot
