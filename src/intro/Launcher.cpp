/*
 * Runs one clock through two phases, down to zero and then up, and hangs the rocket's liftoff and
 * the scene change on it. eachFrame() moves timeLeft, clock() splits it into minutes and seconds,
 * and the display() routine writes them as text at its own slower pace. Crossing zero schedules
 * StartUpLauncher(), which in turn schedules startGame(). LaunchCallouts reads the same state
 * through the public getters.
 */
#include "intro/Launcher.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/packages/BezierPath.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

}  // namespace

void Launcher::beforeFirstFrame() {
    startTimer();
    if (AudioSource* sound = countDownSound.get()) sound->play();
}

// Clearing stop must come before display() starts, since its loop runs while stop is false. Call
// this once per count: a further call adds a second display loop.
void Launcher::startTimer() {
    stop = false;
    // The clock is read once before the display starts, so the first reading is the full count
    // ("1:00" for 60 s), not the zero the fields start with.
    clock();
    startRoutine(display());
}

void Launcher::eachFrame() {
    if (stop) return;
    const float dt = Time::deltaTime();
    if (positive) {
        timeLeft += dt;
        // timeLeft counts from zero, not from liftoff, so about 1 s in, the read-outs begin near
        // 20 and 0.05, and at 10 s they show about 200 and 0.50.
        if (liftOff) {
            if (RichText* speed = speedText.get()) {
                formatNumberTo(speedString_, timeLeft * 20, "#");
                speed->text = speedString_;
            }
            if (RichText* altitude = altitudeText.get()) {
                formatNumberTo(altitudeString_, timeLeft * 0.05f, "F2");
                altitude->text = altitudeString_;
            }
        }
    } else {
        timeLeft -= dt;
    }
    clock();
    // clock() must run first, as it sets the minutes tested here. With 0.01 s left and a 0.02 s
    // frame, timeLeft becomes -0.01 and floor gives -1 minutes. Exactly 0 gives 0, so the switch
    // waits one more frame. Setting positive keeps the liftoff from being scheduled twice.
    if (!positive && minutes < 0) {
        invoke("StartUpLauncher", kLiftOffDelay);
        positive = true;
        minutes = 0;
        seconds = 0;
    }
}

// Splits timeLeft for the display: 75 s gives 1 minute and 15 seconds.
void Launcher::clock() {
    minutes = std::floor(timeLeft / 60);
    // fmod keeps the sign of timeLeft; the cap keeps 59.7 from reading "60".
    seconds = std::min(std::fmod(timeLeft, 60.f), 59.f);
    // Counting up starts from the small negative remainder of the last frame before zero: until
    // that is made up the clock reads 0:00, never "-1:00".
    if (positive && timeLeft < 0) minutes = seconds = 0;
}

// Refreshes the label about five times a second, so the text can trail the clock by up to 0.2 s.
// 65 s left reads "T - 00:1:05". The label is looked up again on each pass because it may be gone
// after the wait.
Routine Launcher::display() {
    while (!stop) {
        if (RichText* label = timerText.get()) {
            timerString_ = positive ? "T + 00:" : "T - 00:";
            formatTextTo(clockString_, "{0:0}:{1:00}", {minutes, seconds});
            timerString_ += clockString_;
            label->text = timerString_;
        }
        co_await waitSeconds(0.2);
    }
}

// Setting liftOff starts the read-outs in eachFrame() and lets LaunchCallouts announce the
// liftoff. Missing scene objects are skipped, and the end of the intro is scheduled regardless.
void Launcher::StartUpLauncher() {
    liftOff = true;
    setActive(liftOffFilled, true);
    setActive(startSmoke1, true);
    setActive(bottomSmoke1, false);
    if (AudioSource* ignition = StartUpExplodeSound.get()) ignition->play();
    if (GameObject* rocket = RocketLauncher1.get()) {
        if (auto* follower = rocket->getComponent<PathFollower>()) follower->setEnabled(true);
        if (auto* motors = rocket->getComponent<AudioSource>()) motors->play();
    }
    // The string matches an op name in reflect(); change the two together.
    invoke("startGame", kClimbSeconds);
}

void Launcher::startGame() {
    // Stored before the load is requested, so the next scene can already find it.
    store().setInt("RocketLaunched", 1);
    scenes().loadScene("Splash");
}

void Launcher::reflect(TypeBuilder<Launcher>& t) {
    t.field("timeLeft", &Launcher::timeLeft)
        .state("stop", &Launcher::stop)
        .state("minutes", &Launcher::minutes)
        .state("seconds", &Launcher::seconds)
        .state("positive", &Launcher::positive)
        .field("timerText", &Launcher::timerText)
        .field("speedText", &Launcher::speedText)
        .field("altitudeText", &Launcher::altitudeText)
        .field("liftOffFilled", &Launcher::liftOffFilled)
        .field("startSmoke1", &Launcher::startSmoke1)
        .field("bottomSmoke1", &Launcher::bottomSmoke1)
        .field("StartUpExplodeSound", &Launcher::StartUpExplodeSound)
        .field("countDownSound", &Launcher::countDownSound)
        .field("RocketLauncher1", &Launcher::RocketLauncher1)
        .state("liftOff", &Launcher::liftOff)
        .op("startTimer", &Launcher::startTimer)
        .op("StartUpLauncher", &Launcher::StartUpLauncher)
        .op("startGame", &Launcher::startGame);
}

KZ_REGISTER_COMPONENT(Launcher);

}  // namespace kz
