#pragma once
// Sounds as an asset kind of the background scene load (see AssetPreload.h): opened and
// decoded to samples on its worker, so the first play in the new scene does not decode.
namespace kz {

void registerAudioPreloads();

}  // namespace kz
