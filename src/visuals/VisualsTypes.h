#pragma once

namespace kz {

// Registers the small visual behaviours (rotation, ...).
void registerVisualsTypes();

}  // namespace kz
