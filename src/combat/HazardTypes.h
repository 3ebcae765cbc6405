#pragma once
namespace kz {
// Asteroids and hazards: tumbling and orbiting rocks, the spawner and the timed destroyer, slow
// motion, and the link from an Actor's hits to a ship's health.
void registerHazardTypes();
}  // namespace kz
