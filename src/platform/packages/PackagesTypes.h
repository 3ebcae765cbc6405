#pragma once

namespace kz {
// Registers every component type of platform/packages with the registry (the game calls it at
// start, from registerGameTypes).
void registerPackageTypes();
}  // namespace kz
