/*
 * Mixes voices with OpenAL Soft on a loopback device and hands the result to SDL, whose audio
 * thread pulls frames through Impl::callback. open() sets up the SDL device, the loopback device
 * and its context, and only then unpauses. A voice is an index into the parallel lists of sources
 * and used flags, given out by start() and freed by stop(), while clips are uploaded once and kept
 * as buffers by clip id. Teardown closes SDL before it touches the context, because the callback
 * renders from it.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include <algorithm>

namespace kz {

namespace {
// OpenAL is right-handed (-Z ahead); the game's world is left-handed (+Z ahead).
void toAl(const Vec3& v, float out[3]) {
    // Flipping z alone converts between the two: (1, 2, 3) becomes (1, 2, -3), and ahead (0, 0, 1)
    // becomes OpenAL's (0, 0, -1).
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

ALCenum alChannels(int n) {
    switch (n) {
        case 1: return ALC_MONO_SOFT;
        case 4: return ALC_QUAD_SOFT;
        case 6: return ALC_5POINT1_SOFT;
        case 8: return ALC_7POINT1_SOFT;
        default: return ALC_STEREO_SOFT;
    }
}
}  // namespace

struct AudioOutput::Impl {
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    SDL_AudioDeviceID sdl = 0;
    bool sdlAudio = false;
    int channels = 2;
    int rate = 48000;
    int bufferFrames = 1024;
    std::map<std::uint64_t, ALuint> buffers;  // by clip id
    std::vector<ALuint> sources;
    std::vector<bool> used;

    static void SDLCALL callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        // Samples are 2 bytes each, so 4096 bytes of stereo are 1024 frames. The channel count
        // must match the context's format, or the mixer would write a different number of bytes
        // than len.
        const int frames = len / (2 * self->channels);
        if (self->device && frames > 0) self->renderSamples(self->device, stream, frames);
        else SDL_memset(stream, 0, len);
    }

    bool openSdl(int wantChannels, std::string& error) {
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(wantChannels);
        want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 256, 8192));
        want.callback = &Impl::callback;
        want.userdata = this;
        channels = wantChannels;
        // The last 0 allows no change of format, so SDL converts for the hardware and the callback
        // keeps the layout asked for here. The device starts paused: no callback comes before
        // SDL_PauseAudioDevice(sdl, 0).
        sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!sdl) {
            error = std::string("no sound device: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    bool makeContext(int n, std::string& error) {
        // A loopback context has no hardware to take a format from, so layout, sample type and
        // rate are all named; the 0 ends the list.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, alChannels(n), ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, rate, 0};
        if (!formatSupported(device, rate, alChannels(n), ALC_SHORT_SOFT)) {
            error = "the sound mixer cannot render " + std::to_string(n) + " channels";
            return false;
        }
        context = alcCreateContext(device, attrs);
        if (!context || !alcMakeContextCurrent(context)) {
            error = "cannot create the sound mixer";
            return false;
        }
        // This is context state, so each new context needs it. With the default rolloff the gain
        // is minDistance / distance: 1 over 4 gives 0.25, and past maxDistance it falls no
        // further.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        return true;
    }

    // Needs the context to be current still. Emptying the lists puts old handles out of range
    // until new voices take the same numbers.
    void dropSources() {
        for (ALuint s : sources) {
            alSourceStop(s);
            alDeleteSources(1, &s);
        }
        sources.clear();
        used.clear();
    }
};

std::unique_ptr<AudioOutput> AudioOutput::open(const AudioConfiguration& config, std::string& error) {
    // An early return below destroys this half-built object, and the destructor undoes just the
    // steps that the handles and sdlAudio show as reached.
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    out->impl_ = std::make_unique<Impl>();
    Impl& im = *out->impl_;
    im.rate = config.sampleRate;
    im.bufferFrames = config.dspBufferSize;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback device";
        return nullptr;
    }
    im.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    im.formatSupported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    im.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!im.loopbackOpen || !im.formatSupported || !im.renderSamples) {
        error = "OpenAL loopback functions are missing";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    im.sdlAudio = true;
    const int n = channelCount(config.speakerMode);
    if (!im.openSdl(n, error)) return nullptr;
    im.device = im.loopbackOpen(nullptr);
    if (!im.device) {
        error = "cannot open the OpenAL loopback device";
        return nullptr;
    }
    if (!im.makeContext(n, error)) return nullptr;
    out->channels_ = n;
    SDL_PauseAudioDevice(im.sdl, 0);
    return out;
}

AudioOutput::~AudioOutput() {
    if (!impl_) return;
    Impl& im = *impl_;
    if (im.sdl) SDL_CloseAudioDevice(im.sdl);  // the callback has stopped when this returns
    if (im.context) {
        im.dropSources();
        // The sources went first, since OpenAL refuses to delete a buffer that a source still
        // holds.
        for (auto& [id, b] : im.buffers) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(im.context);
    }
    if (im.device) alcCloseDevice(im.device);
    if (im.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioOutput::start(const AudioClip& clip, const VoiceParams& p, double offset) {
    Impl& im = *impl_;
    ALuint buffer = 0;
    if (auto it = im.buffers.find(clip.id()); it != im.buffers.end()) {
        buffer = it->second;
    } else {
        const std::vector<std::int16_t>* pcm = nullptr;
        int ch = 0;
        std::string err;
        if (!clip.pcm(pcm, ch, err)) {
            log::error("Sound {}: {}", clip.name(), err);
            return -1;
        }
        if (pcm->empty()) return -1;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm->data(),
                     static_cast<ALsizei>(pcm->size() * sizeof(std::int16_t)), clip.frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            log::error("Sound {}: the mixer refused its samples", clip.name());
            return -1;
        }
        im.buffers[clip.id()] = buffer;
    }
    int h = -1;
    // The lowest free slot is used again before a new source is made. A voice that has played to
    // its end still counts as used until stop() or reconfigure().
    for (size_t i = 0; i < im.used.size(); ++i)
        if (!im.used[i]) {
            h = static_cast<int>(i);
            break;
        }
    if (h < 0) {
        if (im.sources.size() >= 255) return -1;  // more voices than the mixer takes: this one stays silent
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return -1;
        im.sources.push_back(s);
        im.used.push_back(false);
        h = static_cast<int>(im.sources.size()) - 1;
    }
    // Marked before update() is called, as that ignores unused handles. The buffer is attached
    // before the offset is set, because the offset is a place in that buffer.
    im.used[h] = true;
    const ALuint s = im.sources[h];
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    update(h, p);
    alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, offset)));
    alSourcePlay(s);
    return h;
}

void AudioOutput::update(int h, const VoiceParams& p) {
    Impl& im = *impl_;
    if (h < 0 || h >= static_cast<int>(im.sources.size()) || !im.used[h]) return;
    const ALuint s = im.sources[h];
    alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.f, 1.f));
    alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 3.f));
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.spatial) {
        float pos[3];
        toAl(p.position, pos);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(s, AL_POSITION, pos);
        // The bounds keep the distances usable and in order: a minDistance of 0 becomes 0.01, and
        // a pair of 5 and 2 becomes 5 and 5.
        alSourcef(s, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
        alSourcef(s, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
    } else {
        const float zero[3] = {0, 0, 0};
        // At zero distance from the listener, wherever it moves or turns. Both branches set the
        // flag because a reused source keeps the value of its last voice.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcefv(s, AL_POSITION, zero);
    }
}

void AudioOutput::stop(int h) {
    Impl& im = *impl_;
    if (h < 0 || h >= static_cast<int>(im.sources.size())) return;
    alSourceStop(im.sources[h]);
    alSourcei(im.sources[h], AL_BUFFER, 0);
    // From here on start() may give the same number to another voice, so the caller's handle is
    // spent.
    im.used[h] = false;
}

void AudioOutput::setPaused(int h, bool paused) {
    Impl& im = *impl_;
    if (h < 0 || h >= static_cast<int>(im.sources.size()) || !im.used[h]) return;
    if (paused) alSourcePause(im.sources[h]);
    else alSourcePlay(im.sources[h]);
}

void AudioOutput::setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain) {
    float pos[3], ori[6];
    toAl(position, pos);
    toAl(forward, ori);
    // OpenAL takes six floats, forward first and then up. The listener belongs to the context, so
    // after reconfigure() it is back at its defaults until this is called again.
    toAl(up, ori + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, ori);
    alListenerf(AL_GAIN, std::clamp(gain, 0.f, 1.f));
}

bool AudioOutput::reconfigure(const AudioConfiguration& config, std::string& error) {
    Impl& im = *impl_;
    const int n = channelCount(config.speakerMode);
    // The callback must have stopped before its context goes. The loopback device stays open, and
    // with it the clip buffers, which belong to the device and not to the context, so clips need
    // no second upload.
    if (im.sdl) SDL_CloseAudioDevice(im.sdl);
    im.sdl = 0;
    im.dropSources();
    alcMakeContextCurrent(nullptr);
    if (im.context) alcDestroyContext(im.context);
    im.context = nullptr;
    im.rate = config.sampleRate;
    im.bufferFrames = config.dspBufferSize;
    if (!im.makeContext(n, error) || !im.openSdl(n, error)) {
        log::warning("Speaker mode {}: {}; staying in stereo", toString(config.speakerMode), error);
        // If openSdl() was the step that failed, a context in the refused layout already exists
        // and has to go before the stereo try. When that try works the result is true, though
        // error still holds the first failure's text.
        if (im.sdl) SDL_CloseAudioDevice(im.sdl);
        im.sdl = 0;
        alcMakeContextCurrent(nullptr);
        if (im.context) alcDestroyContext(im.context);
        im.context = nullptr;
        std::string err2;
        if (!im.makeContext(2, err2) || !im.openSdl(2, err2)) {
            error = err2;
            return false;
        }
    }
    // Takes the layout that was opened, which is 2 after the fallback.
    channels_ = im.channels;
    SDL_PauseAudioDevice(im.sdl, 0);
    return true;
}

}  // namespace kz
