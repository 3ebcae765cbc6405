/*
 * Calls registerAudioPreloads() first, then adds both component types to the registry under their
 * names.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioPreload.h"

namespace kz {

void registerAudioTypes() {
    registerAudioPreloads();
    registry().add<AudioSource>("AudioSource");
    registry().add<AudioListener>("AudioListener");
}

}  // namespace kz
