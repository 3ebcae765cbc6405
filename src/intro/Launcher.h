#pragma once
// The launch control of "RocketLaunch". It lies dormant (disabled in the scene) until the
// helicopter has landed and enables it; then it counts down from `timeLeft` (60 s), showing
// "T - 00:m:ss"; when the count passes zero it counts up ("T + 00:m:ss"), 1 s later the rocket
// lifts off (smoke, ignition sound, the rocket starts along its path, speed and altitude read-outs
// run), and 10 s after liftoff "RocketLaunched" = 1 is stored and "Splash" is loaded.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class AudioSource;
class RichText;

class Launcher : public Component {
public:
    float timeLeft = 60;  // to liftoff while counting down; since zero while counting up

private:
    bool stop = true;  // the clock is halted
    float minutes = 0;
    float seconds = 0;  // within the minute, at most 59
    bool positive = false;  // counting up

public:
    Ref<RichText> timerText;
    Ref<RichText> speedText;
    Ref<RichText> altitudeText;
    Ref<GameObject> liftOffFilled;
    Ref<GameObject> startSmoke1;
    Ref<GameObject> bottomSmoke1;
    Ref<AudioSource> StartUpExplodeSound;
    Ref<AudioSource> countDownSound;
    Ref<GameObject> RocketLauncher1;  // the rocket: a path follower (off until liftoff) and its motor sound

private:
    bool liftOff = false;

public:
    // Seconds from zero to liftoff, and from liftoff to the end of the intro.
    static constexpr float kLiftOffDelay = 1;
    static constexpr float kClimbSeconds = 10;

    void beforeFirstFrame() override;
    void eachFrame() override;

    // Starts the clock and its display, without the countdown sound.
    void startTimer();
    void StartUpLauncher();
    void startGame();

    // Read-only views of the clock for the launch-control call-outs.
    bool running() const { return !stop; }
    bool countingUp() const { return positive; }
    bool liftedOff() const { return liftOff; }

    static void reflect(TypeBuilder<Launcher>& t);

private:
    void clock();
    Routine display();

    std::string timerString_, clockString_, speedString_, altitudeString_;
};

}  // namespace kz
