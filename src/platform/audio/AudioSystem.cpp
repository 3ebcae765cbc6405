/*
 * Holds the current audio system and, once a frame, pushes the live sources' state and the
 * listener to the output. Without an output the same loop still retires finished voices.
 * AudioSettings forwards to the current system, or works on silentConfig when none is open. Both
 * resets check the values first, then stop all sources, then store the configuration, so a refused
 * reset interrupts nothing.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace kz {

namespace {
AudioSystem* currentSystem = nullptr;
AudioConfiguration silentConfig;  // the configuration when no audio system is open

bool validConfig(const AudioConfiguration& c, std::string& error) {
    const int m = static_cast<int>(c.speakerMode);
    // An enum can hold a number that has no name, so the range is tested on the int. The comma
    // sets the error, then yields false.
    if (m < 0 || m > 7) return error = "speaker mode " + std::to_string(m) + " does not exist", false;
    if (c.sampleRate < 8000 || c.sampleRate > 192000) return error = "sample rate out of range", false;
    if (c.dspBufferSize < 64 || c.dspBufferSize > 16384) return error = "buffer size out of range", false;
    if (c.numRealVoices < 1 || c.numVirtualVoices < c.numRealVoices) return error = "voice counts out of range", false;
    return true;
}
}  // namespace

std::string_view toString(SpeakerMode m) {
    switch (m) {
        case SpeakerMode::Raw: return "Raw";
        case SpeakerMode::Mono: return "Mono";
        case SpeakerMode::Stereo: return "Stereo";
        case SpeakerMode::Quad: return "Quad";
        case SpeakerMode::Surround: return "Surround";
        case SpeakerMode::Mode5point1: return "Mode5point1";
        case SpeakerMode::Mode7point1: return "Mode7point1";
        case SpeakerMode::Prologic: return "Prologic";
    }
    return "?";
}

int channelCount(SpeakerMode m) {
    switch (m) {
        case SpeakerMode::Mono: return 1;
        case SpeakerMode::Quad: return 4;
        case SpeakerMode::Surround:
        case SpeakerMode::Mode5point1: return 6;
        case SpeakerMode::Mode7point1: return 8;
        default: return 2;
    }
}

std::unique_ptr<AudioSystem> AudioSystem::open(const AudioOptions& options) {
    std::unique_ptr<AudioSystem> s(new AudioSystem());
    std::string error;
    // One bad value discards the whole given configuration for the defaults, and the output opens
    // with the result.
    s->config_ = validConfig(options.config, error) ? options.config : AudioConfiguration{};
    if (!options.headless) {
        s->output_ = AudioOutput::open(s->config_, error);
        if (!s->output_) log::info("Sound is off ({}); sources keep time silently", error);
    }
    if (currentSystem) log::warning("A second audio system was opened; the newer one plays");
    currentSystem = s.get();
    return s;
}

AudioSystem::~AudioSystem() {
    // The output goes away with this object, so voices are dropped without device calls and no
    // source keeps a handle into it.
    for (AudioSource* src : AudioSource::instances()) src->forgetVoices();
    // An older system that closes after a newer one opened leaves the newer one current. Otherwise
    // silentConfig takes over the settings, so getConfiguration() still reports them.
    if (currentSystem == this) {
        silentConfig = config_;
        currentSystem = nullptr;
    }
}

AudioSystem* AudioSystem::current() { return currentSystem; }

const char* AudioSystem::backendName() const { return output_ ? "openal" : "silent"; }

bool AudioSystem::reset(const AudioConfiguration& config) {
    std::string error;
    if (!validConfig(config, error)) {
        log::warning("Audio reset refused: {}", error);
        return false;
    }
    // Sources stop before the output is reconfigured, while their handles still belong to the
    // layout they were started in.
    for (AudioSource* src : AudioSource::instances()) src->stop();
    config_ = config;
    // A failure here only turns the sound off: the new configuration stays in force and the result
    // is true.
    if (output_ && !output_->reconfigure(config, error)) {
        log::error("Audio reset: {}; sound is off", error);
        output_.reset();
    }
    return true;
}

void AudioSystem::endOfFrame() {
    for (AudioSource* src : AudioSource::instances()) {
        if (!src->alive()) continue;
        // Called before the output check, so that finished voices are retired in silence too.
        auto& voices = src->liveVoices();
        if (!output_ || voices.empty()) continue;
        VoiceParams p;
        p.pitch = src->effectivePitch();
        p.spatial = src->spatialBlend > 0.5f;
        p.position = src->transform().position();
        p.minDistance = src->minDistance;
        p.maxDistance = src->maxDistance;
        for (const auto& v : voices) {
            // Only the volume is clamped, not the product: volume 0.5 with scale 0.5 gives 0.25,
            // with scale 3 it gives 1.5.
            p.gain = src->mute ? 0.f : std::clamp(src->volume, 0.f, 1.f) * v.volumeScale;
            // Taken from the source each frame, as done() does, so a changed loop field reaches
            // voices already playing.
            p.loop = !v.oneShot && src->loop;
            output_->update(v.handle, p);
        }
    }
    if (output_) {
        // With no active listener, sound is heard from the origin, facing +z with +y up.
        Vec3 pos(0), fwd(0, 0, 1), up(0, 1, 0);
        if (AudioListener* l = AudioListener::active()) {
            pos = l->transform().position();
            fwd = l->transform().forward();
            up = l->transform().up();
        }
        output_->setListener(pos, fwd, up, AudioListener::volume());
    }
}

AudioConfiguration AudioSettings::getConfiguration() {
    return AudioSystem::current() ? AudioSystem::current()->configuration() : silentConfig;
}

SpeakerMode AudioSettings::driverCapabilities() {
    return AudioSystem::current() && !AudioSystem::current()->silent() ? SpeakerMode::Mode7point1 : SpeakerMode::Stereo;
}

bool AudioSettings::reset(const AudioConfiguration& config) {
    if (AudioSystem* s = AudioSystem::current()) return s->reset(config);
    std::string error;
    if (!validConfig(config, error)) {
        log::warning("Audio reset refused: {}", error);
        return false;
    }
    for (AudioSource* src : AudioSource::instances()) src->stop();
    silentConfig = config;
    return true;
}

}  // namespace kz
