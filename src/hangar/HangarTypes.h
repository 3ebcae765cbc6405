#pragma once

namespace kz {

// Registers the hangar's component types: the showroom and its list items, the technologies
// market and its navigator, the turntables.
void registerHangarTypes();

}  // namespace kz
