#pragma once
// The audio engine system. Opened once at start: with a window it drives OpenAL Soft through a
// loopback device rendered into SDL's audio callback (any speaker layout, reset at will);
// headless, or when no sound device opens, a silent backend that plays nothing but keeps every
// source's play state and clip lengths exactly as the sound device would. Add it to the engine;
// each end of frame it moves sources and the listener and retires finished voices.
#include "platform/audio/AudioSettings.h"
#include "platform/core/Engine.h"

#include <memory>
#include <string>

namespace kz {

struct AudioOptions {
    bool headless = false;
    AudioConfiguration config;
};

class AudioOutput;

class AudioSystem : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::Audio; }
    static std::unique_ptr<AudioSystem> open(const AudioOptions& options);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* current();

    // "openal" with a sound output, "silent" otherwise.
    const char* backendName() const;
    bool silent() const { return output_ == nullptr; }
    const AudioConfiguration& configuration() const { return config_; }
    bool reset(const AudioConfiguration& config);

    void endOfFrame() override;

    // The device the sources play on (null when silent).
    AudioOutput* output() const { return output_.get(); }

private:
    AudioSystem() = default;
    std::unique_ptr<AudioOutput> output_;
    AudioConfiguration config_;
};

}  // namespace kz
