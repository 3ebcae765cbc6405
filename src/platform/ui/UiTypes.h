#pragma once

namespace kz {
// Registers every component type of platform/ui with the registry (the game calls it at start).
void registerUiTypes();
}  // namespace kz
