/*
 * Turns each play request into a voice, a clip with a position on the unscaled clock, and mirrors
 * it on the sound device when there is one. What is playing is worked out from that clock alone:
 * the device is told of starts, stops and pauses but never asked. play() and playOneShot() both
 * end in startVoice(), and rebase() runs before a running voice's position is read. The listener's
 * pause flag and master volume are shared by all sources.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
float masterVolume = 1;
bool listenerPaused = false;

double now() { return Engine::exists() ? Engine::current().time().unscaledTime : 0.0; }
AudioOutput* device() { return AudioSystem::current() ? AudioSystem::current()->output() : nullptr; }
constexpr size_t kMaxVoicesPerSource = 16;
}  // namespace

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() {
    if (AudioOutput* d = device())
        for (const Voice& v : voices_) d->stop(v.handle);
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unPause);
}

ComponentRange<AudioSource> AudioSource::instances() { return allComponents<AudioSource>(); }

// clamp would let a NaN through, so a pitch that is not finite becomes 1; otherwise -1 gives 0 and
// 5 gives 3.
float AudioSource::effectivePitch() const { return std::isfinite(pitch) ? std::clamp(pitch, 0.f, 3.f) : 1.f; }

// Banks the seconds played at the old pitch before the new one applies. A voice started at 10 with
// pitch 1 and found at pitch 2 at time 12 gets offset 2 and since 12, so at 13 it stands at 2 + 1
// × 2 = 4. Const queries call it too, hence the mutable voices_.
void AudioSource::rebase(double t) const {
    const float p = effectivePitch();
    for (Voice& v : voices_)
        if (v.pitch != p) {
            v.offset += (t - v.since) * v.pitch;
            v.since = t;
            v.pitch = p;
        }
}

bool AudioSource::done(const Voice& v, double t) const {
    if (!v.clip) return true;
    // Reads the source's current loop field, not the voice's stored one, so clearing loop lets the
    // clip end.
    if (v.oneShot ? false : loop) return false;
    return v.offset + (t - v.since) * v.pitch >= v.clip->length();
}

std::function<void(const AudioSource&, const AudioClip&, float)> AudioSource::onSoundStarted;

void AudioSource::startVoice(const AudioClipRef& c, float scale, bool oneShot) {
    const double t = now();
    if (onSoundStarted) onSoundStarted(*this, *c, mute ? 0.f : std::clamp(volume, 0.f, 1.f) * scale);
    // Must come before rebase(): unPause() moves since past the pause, otherwise a pitch changed
    // meanwhile would count the paused time as played. Starting a sound thus resumes the source's
    // paused ones too.
    if (paused_) unPause();
    rebase(t);
    Voice v;
    v.clip = c;
    v.since = t;
    v.pitch = effectivePitch();
    v.volumeScale = scale;
    v.loop = !oneShot && loop;
    v.oneShot = oneShot;
    if (AudioOutput* d = device()) {
        VoiceParams p;
        p.gain = mute ? 0.f : std::clamp(volume, 0.f, 1.f) * scale;
        p.pitch = v.pitch;
        p.loop = v.loop;
        p.spatial = spatialBlend > 0.5f;
        p.position = transform().position();
        p.minDistance = minDistance;
        p.maxDistance = maxDistance;
        v.handle = d->start(*c, p, 0);
    }
    voices_.push_back(std::move(v));
    // While the listener is paused a new sound waits too, from its first sample.
    if (listenerPaused && !ignoreListenerPause) {
        // Works only after the push above, as pause() does nothing on an empty list. The flag lets
        // setPause(false) resume the source.
        pause();
        heldByListener_ = true;
    }
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on \"{}\": cannot play while the object is inactive or the source disabled",
                     gameObject().name());
        return;
    }
    // Restart: the clip's previous voice ends, one-shots go on.
    AudioOutput* d = device();
    // Keeps at most one voice that is not a one-shot. With no clip set, the old voice still ends.
    std::erase_if(voices_, [d](const Voice& v) {
        if (v.oneShot) return false;
        if (d) d->stop(v.handle);
        return true;
    });
    if (!clip) return;
    startVoice(clip, 1, false);
}

void AudioSource::playOneShot(AudioClipRef c, float volumeScale) {
    if (!c) {
        log::warning("AudioSource on \"{}\": playOneShot without a clip", gameObject().name());
        return;
    }
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on \"{}\": cannot play while the object is inactive or the source disabled",
                     gameObject().name());
        return;
    }
    // Finished voices go first, so they do not count against the limit; while paused none are
    // dropped.
    liveVoices();
    if (voices_.size() >= kMaxVoicesPerSource) {
        // The oldest one-shot makes room.
        auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; });
        // Voices are appended, so the first one-shot found is the oldest; the clip's own voice is
        // never pushed out.
        if (it == voices_.end()) return;
        if (AudioOutput* d = device()) d->stop(it->handle);
        voices_.erase(it);
    }
    startVoice(c, volumeScale, true);
}

void AudioSource::stop() {
    if (AudioOutput* d = device())
        for (const Voice& v : voices_) d->stop(v.handle);
    voices_.clear();
    paused_ = false;
    heldByListener_ = false;
}

void AudioSource::pause() {
    if (paused_ || voices_.empty()) return;
    paused_ = true;
    pausedAt_ = now();
    // Settles each position up to the moment of the pause, at the pitch that was playing.
    rebase(pausedAt_);
    if (AudioOutput* d = device())
        for (const Voice& v : voices_) d->setPaused(v.handle, true);
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    const double t = now();
    // Shifts each start by the length of the pause: since 10, paused at 12 and resumed at 20 gives
    // 18, still 2 s into the clip.
    for (Voice& v : voices_) v.since += t - pausedAt_;
    if (AudioOutput* d = device())
        for (const Voice& v : voices_) d->setPaused(v.handle, false);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    const double t = now();
    rebase(t);
    for (const Voice& v : voices_)
        if (!done(v, t)) return true;
    return false;
}

float AudioSource::time() const {
    const double t = paused_ ? pausedAt_ : now();
    if (!paused_) rebase(t);
    for (const Voice& v : voices_) {
        if (v.oneShot || done(v, t) || !v.clip) continue;
        double pos = v.offset + (t - v.since) * v.pitch;
        const double len = v.clip->length();
        // A looped voice's position keeps growing, so it is wrapped: 5 s into a 2 s clip reads 1.
        if (len > 0 && pos >= len) pos = std::fmod(pos, len);
        return static_cast<float>(pos);
    }
    return 0;
}

std::vector<AudioSource::Voice>& AudioSource::liveVoices() {
    // A paused voice's since is not yet shifted, so the running clock would retire it too early.
    if (paused_) return voices_;
    const double t = now();
    rebase(t);
    AudioOutput* d = device();
    std::erase_if(voices_, [&](const Voice& v) {
        if (!done(v, t)) return false;
        if (d) d->stop(v.handle);
        return true;
    });
    return voices_;
}

void AudioSource::forgetVoices() {
    voices_.clear();
    paused_ = false;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }
void AudioSource::onDestroy() { stop(); }

AudioListener::AudioListener() = default;
AudioListener::~AudioListener() = default;

void AudioListener::reflect(TypeBuilder<AudioListener>&) {}

AudioListener* AudioListener::active() {
    for (AudioListener* l : allComponents<AudioListener>())
        if (l->alive() && l->isActiveAndEnabled()) return l;
    return nullptr;
}

bool AudioListener::pause() { return listenerPaused; }

void AudioListener::setPause(bool on) {
    if (on == listenerPaused) return;
    listenerPaused = on;
    for (AudioSource* s : AudioSource::instances()) {
        if (!s->alive() || s->ignoreListenerPause) continue;
        // Only sources paused here are marked, so one the game had paused itself stays paused when
        // the listener resumes.
        if (on && !s->isPaused() && !s->liveVoices().empty()) {
            s->pause();
            s->heldByListener_ = true;
        } else if (!on && s->heldByListener_) {
            s->heldByListener_ = false;
            s->unPause();
        }
    }
}

float AudioListener::volume() { return masterVolume; }
void AudioListener::setVolume(float v) { masterVolume = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }

KZ_REGISTER_COMPONENT(AudioSource);
KZ_REGISTER_COMPONENT(AudioListener);

}  // namespace kz
