#pragma once

namespace kz {

// Registers every component type that scene files may name: the engine layer's and the game's.
void registerGameTypes();

}  // namespace kz
