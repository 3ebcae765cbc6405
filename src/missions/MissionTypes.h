#pragma once

namespace kz {

// Registers the missions subsystem's component types under their scene-data names.
void registerMissionTypes();

}  // namespace kz
