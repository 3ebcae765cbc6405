#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"

namespace kz {

void registerAudioTypes() {
    registry().add<AudioSource>("AudioSource");
    registry().add<AudioListener>("AudioListener");
}

}  // namespace kz
