#pragma once
// Textures and meshes as asset kinds of the background scene load (see AssetPreload.h):
// decoded on its worker, uploaded to the GPU a few a frame when a window is open.
namespace kz {

void registerRenderPreloads();

}  // namespace kz
