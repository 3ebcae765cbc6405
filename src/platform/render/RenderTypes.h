#pragma once

namespace kz {
// Registers every component type of platform/render (Camera, Light, MeshRenderer,
// LineRenderer, ParticleSystem, RenderSettings) with the registry; the game calls it at start.
void registerRenderTypes();
}  // namespace kz
