#pragma once
// How well the scripted pilot plays: the limits of its eyes and hand. "human" has a person's:
// it acts on what it saw a quarter of a second ago, moves the mouse no faster than a quick
// hand and its aim wobbles. "perfect" sees and moves at once and holds its aim still; it still
// sees only the screen and plays only through the input devices.
#include <optional>
#include <string>
#include <string_view>

namespace kz::pilot {

struct PilotSkill {
    std::string name;
    float reactionTime = 0;  // seconds: what it acts on is this old
    float handSpeed = 0;     // fastest pointer movement, pixels a second on a 720-line screen; 0: no limit
    float aimNoise = 0;      // standard deviation of the aim's wobble, pixels on 720 lines
    float wobbleTime = 0.3f; // seconds between new wobble offsets (it glides between them)
    // The gun's temperatures (°C as the HUD shows them) at which it lets go of the trigger and
    // fires again: a person keeps a margin, the perfect pilot plays it close.
    float stopFiringAt = 150, resumeFiringAt = 50;
};

// "human" or "perfect"; none for any other name ("none" means no pilot at all).
std::optional<PilotSkill> skillNamed(std::string_view name);

// Of the remaining distance to its aim, the share a hand with a speed limit covers in dt seconds
// (before the limit): 0.35 in a 60th of a second, compounding over time, so that a slower frame
// rate gives the same hand, not a slower one.
float handShare(float dt);

}  // namespace kz::pilot
