/*
 * Counts timeLeft down once a frame and wins the mission when it drops below zero. step does the
 * arithmetic and, at the end, plays the sound and queues winner, while the display routine writes
 * the time to the label on its own slower beat. Both are tied together by stop, which startTimer
 * clears and step sets.
 */
#include "missions/CountDown.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

void setActive(GameObject* go, bool active) {
    if (go) go->setActive(active);
}

}  // namespace

void CountDown::beforeFirstFrame() {
    // The sound is taken first, so a count that starts at or below zero can already play it.
    victoryAudio = Ref(getComponent<AudioSource>());
    label_ = Ref(getComponent<Text>());
    startTimer();
    setActive(tech1.get(), true);
    setActive(tech2.get(), true);
    setActive(tech3.get(), true);
}

void CountDown::startTimer() {
    stop = false;
    // One step comes first so that minutes and seconds are set before display writes them.
    step();
    startRoutine(display());
}

void CountDown::eachFrame() { step(); }

void CountDown::step() {
    if (stop) return;
    timeLeft -= Time::deltaTime();
    // At 125.4 s left this gives 2 minutes and 5.4 seconds, shown as "2:05". Just below zero,
    // floor gives -1, which is the end signal tested below; exactly 0 still counts as running.
    minutes = std::floor(timeLeft / 60);
    // fmod keeps the sign of timeLeft; the cap keeps 59.7 from reading "60".
    seconds = std::min(std::fmod(timeLeft, 60.f), 59.f);
    if (minutes < 0) {
        if (AudioSource* sound = victoryAudio.get()) sound->play();
        // Makes the later steps return at once, so the sound and the delayed winner call happen
        // once per count.
        stop = true;
        minutes = 0;
        seconds = 0;
        invoke("winner", kVictoryDelay);
    }
}

// Writes five times a second instead of every frame, and ends by itself once stop is set.
Routine CountDown::display() {
    while (!stop) {
        if (Text* label = label_.get()) {
            formatTextTo(labelText_, "{0:0}:{1:00}", {minutes, seconds});
            label->text = labelText_;
        }
        co_await waitSeconds(0.2);
    }
}

// Reached through invoke by its name, so the op entry in reflect must keep the same string. The
// pass is stored before the game time is halted.
void CountDown::winner() {
    store().setInt("Mission1Passed", 1);
    if (GameObject* music = bacroundmusic.get())
        if (auto* source = music->getComponent<AudioSource>()) source->volume = 0;
    setActive(Fisek1Obj.get(), true);
    setActive(Fisek2Obj.get(), true);
    if (GameObject* window = Basarılı_Window.get()) window->transform().setLocalPosition(Vec3(0));
    GemiCanvas = Ref(world().find("GemiCanvas"));
    setActive(GemiCanvas.get(), false);
    setActive(Gizlenecekler.get(), false);
    Time::setTimeScale(0);
}

void CountDown::reflect(TypeBuilder<CountDown>& t) {
    t.state("victoryAudio", &CountDown::victoryAudio)
        .field("timeLeft", &CountDown::timeLeft)
        .field("stop", &CountDown::stop)
        .field("Basarılı_Window", &CountDown::Basarılı_Window)
        .state("GemiCanvas", &CountDown::GemiCanvas)
        .state("minutes", &CountDown::minutes)
        .state("seconds", &CountDown::seconds)
        .field("Fisek1Obj", &CountDown::Fisek1Obj)
        .field("Fisek2Obj", &CountDown::Fisek2Obj)
        .field("Gizlenecekler", &CountDown::Gizlenecekler)
        .field("bacroundmusic", &CountDown::bacroundmusic)
        .field("tech1", &CountDown::tech1)
        .field("tech2", &CountDown::tech2)
        .field("tech3", &CountDown::tech3)
        .op("startTimer", &CountDown::startTimer)
        .op("winner", &CountDown::winner);
}

KZ_REGISTER_COMPONENT(CountDown);

}  // namespace kz
