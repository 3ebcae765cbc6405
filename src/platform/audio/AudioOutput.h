#pragma once
// The sound device behind AudioSystem (internal to platform/audio): OpenAL Soft rendering into
// an SDL audio stream through a loopback device.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSettings.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kz {

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = false;
    Vec3 position{0};
    float minDistance = 1, maxDistance = 500;
};

class AudioOutput {
public:
    // Null with a message when SDL audio, the loopback extension or the device is missing.
    static std::unique_ptr<AudioOutput> open(const AudioConfiguration& config, std::string& error);
    ~AudioOutput();

    // A voice playing clip from offset seconds; -1 when it cannot play.
    int start(const AudioClip& clip, const VoiceParams& p, double offset);
    void update(int handle, const VoiceParams& p);
    void stop(int handle);
    void setPaused(int handle, bool paused);
    void setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain);
    // Reopens the output in the configuration's layout; every voice ends.
    bool reconfigure(const AudioConfiguration& config, std::string& error);
    int channels() const { return channels_; }

private:
    AudioOutput() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_ = 2;
};

}  // namespace kz
