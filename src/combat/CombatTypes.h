#pragma once

namespace kz {

// Registers the combat subsystem's component types under their scene-data names.
void registerCombatTypes();

}  // namespace kz
