#pragma once
// The animation library's component types, registered under their scene-data names.
namespace kz {

// Registers Animator and Animation.
void registerAnimTypes();

}  // namespace kz
