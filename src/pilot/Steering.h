#pragma once
// Pointing the ship at a place on the screen the way a player learns to: the pointer offset from
// the centre that turns the nose toward a target's marker (past the dead zone, the harder the
// further off the target is, no harder than the fastest turn), and a hard turn toward an edge
// arrow for a target off the screen.
#include "pilot/Sight.h"

namespace kz::pilot {

// The pointer position that brings `target` (screen pixels) under `aimAt` (the crosshair's rest).
Vec2 steerToward(const Sight& seen, Vec2 target, Vec2 aimAt);
// The pointer position for a hard turn along a screen direction (an edge arrow's).
Vec2 turnToward(const Sight& seen, Vec2 direction);

}  // namespace kz::pilot
