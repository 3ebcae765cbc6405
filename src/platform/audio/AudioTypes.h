#pragma once

namespace kz {
// Registers the component types of platform/audio (AudioSource, AudioListener).
void registerAudioTypes();
}  // namespace kz
