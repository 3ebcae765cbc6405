/*
 * Polls a Launcher every frame and turns changes in its clock into spoken lines and beeps. It
 * keeps its own record of what has been said, because the Launcher exposes states and not events.
 * A missing voice or beep source silences that part alone.
 */
#include "intro/LaunchCallouts.h"

#include "intro/Launcher.h"
#include "localization/VoiceOver.h"
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kz {

void LaunchCallouts::say(const char* line) {
    if (VoiceOver* v = voice.get()) v->Say(line);
}

void LaunchCallouts::playBeep(const AudioClipRef& clip) {
    if (AudioSource* s = beeps.get(); s && clip) s->playOneShot(clip);
}

void LaunchCallouts::eachFrame() {
    const Launcher* l = launcher.get();
    if (!l || !l->running()) return;
    // Starting from the current second means the opening one is not called: a count that begins at
    // exactly 10 has its first number at 9.
    if (!started_) {
        started_ = true;
        lastSecond_ = static_cast<int>(std::ceil(l->timeLeft));
        say("countdown_start");
    }
    if (!l->countingUp()) {
        // The second the clock is in: 10 from just under 10 s left down to 1.
        const int second = static_cast<int>(std::ceil(l->timeLeft));
        // Going from 10.01 to 9.99 changes the rounded-up second from 11 to 10, so 10 is called
        // once. A long frame from 5.2 to 3.9 calls 4 and skips 5. At exactly 0 the lower bound
        // keeps "countdown_0" from being asked for.
        if (second < lastSecond_ && second >= 1 && second <= countFrom) {
            say(("countdown_" + std::to_string(second)).c_str());
            playBeep(beep);
        }
        // Keeping the minimum stops numbers from being repeated if timeLeft is raised.
        lastSecond_ = std::min(lastSecond_, second);
        return;
    }
    if (!ignition_) {
        ignition_ = true;
        say("ignition");
        playBeep(finalBeep);
    }
    // Tested after ignition, so the two lines keep their order even if both become due in one
    // frame.
    if (l->liftedOff() && !liftOff_) {
        liftOff_ = true;
        say("liftoff");
    }
}

void LaunchCallouts::reflect(TypeBuilder<LaunchCallouts>& t) {
    t.field("launcher", &LaunchCallouts::launcher)
        .field("voice", &LaunchCallouts::voice)
        .field("beeps", &LaunchCallouts::beeps)
        .field("beep", &LaunchCallouts::beep)
        .field("finalBeep", &LaunchCallouts::finalBeep)
        .field("countFrom", &LaunchCallouts::countFrom)
        .state("lastSecond", &LaunchCallouts::lastSecond_);
}

KZ_REGISTER_COMPONENT(LaunchCallouts);

}  // namespace kz
