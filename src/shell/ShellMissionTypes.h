#pragma once

namespace kz {

// Registers the shell's mission-scene component types: pause, game-over watcher, score label
// and scene events.
void registerShellMissionTypes();

}  // namespace kz
