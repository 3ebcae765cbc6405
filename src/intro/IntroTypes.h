#pragma once

namespace kz {

// Registers the launch intro's component types under their scene-data names.
void registerIntroTypes();

}  // namespace kz
