#pragma once

namespace kz {

// Registers the game shell's component types.
void registerShellTypes();

}  // namespace kz
