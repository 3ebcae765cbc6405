#pragma once
// Launch control's voice over the countdown: it listens to the launch clock and calls out the
// start of the count, the last ten seconds ("countdown_10" … "countdown_1", each with a beep),
// ignition at zero (with the long beep) and liftoff. The lines are spoken by `voice` with their
// subtitles; the beeps are played once over whatever `beeps` plays.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;
class Launcher;
class VoiceOver;

class LaunchCallouts : public Component {
public:
    Ref<Launcher> launcher;
    Ref<VoiceOver> voice;
    Ref<AudioSource> beeps;
    AudioClipRef beep;       // each of the last ten seconds
    AudioClipRef finalBeep;  // at zero
    int countFrom = 10;      // the first second called out

    void eachFrame() override;

    static void reflect(TypeBuilder<LaunchCallouts>& t);

private:
    void say(const char* line);
    void playBeep(const AudioClipRef& clip);

    bool started_ = false;
    int lastSecond_ = -1;  // the last second called out
    bool ignition_ = false;
    bool liftOff_ = false;
};

}  // namespace kz
