#pragma once
// The audio output configuration: speaker mode, buffer size, sample rate, voice counts. The
// game reads it, changes the speaker mode and resets the audio system with it; a reset stops
// every source (the game starts its music again afterwards).
#include "platform/core/Reflection.h"

#include <string_view>

namespace kz {

// Numbers as stored in the settings store ("Sound").
enum class SpeakerMode { Raw = 0, Mono = 1, Stereo = 2, Quad = 3, Surround = 4, Mode5point1 = 5, Mode7point1 = 6, Prologic = 7 };

std::string_view toString(SpeakerMode m);
// Output channels of a mode (Raw and Prologic play as stereo, Surround as 5.1).
int channelCount(SpeakerMode m);

struct AudioConfiguration {
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    int dspBufferSize = 1024;
    int sampleRate = 48000;
    int numRealVoices = 32;
    int numVirtualVoices = 512;
};

class AudioSettings {
public:
    static AudioConfiguration getConfiguration();
    static SpeakerMode speakerMode() { return getConfiguration().speakerMode; }
    // The most capable mode of the output (7.1 with a sound device, stereo when silent).
    static SpeakerMode driverCapabilities();
    // Applies the configuration (reopening the sound output in the new layout) and stops every
    // source. False, with the configuration unchanged, for values out of range.
    static bool reset(const AudioConfiguration& config);
};

}  // namespace kz
