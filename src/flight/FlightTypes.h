#pragma once

namespace kz {
// Registers the flight and camera components (pointer, throttle, flight controller, cameras,
// player loader) with the registry; the game calls it at start, from registerGameTypes.
void registerFlightTypes();
}  // namespace kz
