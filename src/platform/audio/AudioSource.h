#pragma once
// Sound sources and the listener. A source plays its clip (play, stop, pause) and any number
// of one-shot clips over it; isPlaying() follows unscaled time — a clip of 2 s at pitch 1 ends
// 2 s after play() — the same with a sound device, with the silent backend and headless, so
// game logic never depends on the machine.
#include "platform/audio/AudioClip.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <vector>

namespace kz {

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClipRef clip;
    float volume = 1;        // 0..1
    float pitch = 1;         // playback speed, 0..3
    bool loop = false;
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0: plain stereo (2D); above 0.5: placed at the object (3D)
    bool mute = false;
    float minDistance = 1;   // 3D: full volume within this distance
    float maxDistance = 500; // 3D: no further fading beyond this distance
    bool ignoreListenerPause = false;  // plays on while the listener is paused (the ad's own sound)

    static void reflect(TypeBuilder<AudioSource>& t);
    static ComponentRange<AudioSource> instances();

    // Told of every sound started (play and one-shots), with the clip and the volume it starts
    // at (0 when muted): the run's trace records them, so sound can be checked without ears.
    static std::function<void(const AudioSource&, const AudioClip&, float volume)> onSoundStarted;

    // Starts the clip from its beginning (restarts it when it plays already).
    void play();
    // Plays a clip once over whatever plays, at volume × volumeScale; stop() ends it too.
    void playOneShot(AudioClipRef oneShot, float volumeScale = 1);
    void stop();
    void pause();
    void unPause();
    // The clip or a one-shot is playing (paused sources are not playing).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip (0 when it does not play).
    float time() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // ---- for the audio system ----
    struct Voice {
        AudioClipRef clip;
        double since = 0;    // unscaled time of the last (re)start
        double offset = 0;   // seconds into the clip at `since`
        float pitch = 1;     // pitch since `since`
        float volumeScale = 1;
        bool loop = false;
        bool oneShot = false;
        int handle = -1;     // the sound device's voice, -1 without one
    };
    // Drops finished voices (telling the device) and returns those still sounding.
    std::vector<Voice>& liveVoices();
    // Ends every voice without a device call (the device was reset).
    void forgetVoices();
    float effectivePitch() const;

private:
    void startVoice(const AudioClipRef& c, float scale, bool oneShot);
    void rebase(double now) const;
    bool done(const Voice& v, double now) const;

    friend class AudioListener;
    mutable std::vector<Voice> voices_;
    bool paused_ = false;
    bool heldByListener_ = false;  // paused by AudioListener::setPause, resumed with it
    double pausedAt_ = 0;
};

// Where the game hears from (the first active one) and the master volume of all sound.
class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;

    static void reflect(TypeBuilder<AudioListener>& t);
    static AudioListener* active();

    // Pauses every sound (but those that ignore it) where it is, and holds sounds started
    // meanwhile at their start; false resumes them all. The game's sound waits while a
    // full-screen ad plays.
    static bool pause();
    static void setPause(bool on);

    // Master volume, 0..1 (values outside are clamped); default 1.
    static float volume();
    static void setVolume(float v);
};

}  // namespace kz
