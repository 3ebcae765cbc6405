#pragma once
// The energy-shield technology's button. It counts down a cooldown (3 minutes by default) shown
// as a draining gauge and "m:ss" text; at the end the text says "skill_ready" and the ready
// effect glows. A press when ready switches the energy shield on for `techSure` seconds and
// starts the next cooldown at once; a press before that plays the refusal sound and shows the
// "not_ready" toast. The button's ability look (grey icon while cooling, ring when ready)
// follows the same state.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class EnergyShieldButton : public Component {
public:
    float timeLeft = 180;
    bool stop = true;
    Ref<GameObject> cooldownObj;  // filled image of the gauge
    Ref<GameObject> CdText;       // countdown text
    float techSure = 10;          // seconds the shield stays up
    Ref<GameObject> energyShieldObject;
    Ref<GameObject> particleObject;  // the "ready" effect

    void TechActivate();
    void TechDeactivate();
    void startTimer();

    // The display of a time left: whole minutes and seconds, "{0:0}:{1:00}" (125.4 s: "2:05").
    static std::string format(float minutes, float seconds);
    float minutes() const { return minutes_; }
    float seconds() const { return seconds_; }

    void onCreate() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<EnergyShieldButton>& t);

private:
    void step(float dt);
    Routine display();
    void setText(const std::string& text);

    float minutes_ = 0;
    float seconds_ = 0;
    float timerDefault_ = 180;
    RoutineId display_;
};

}  // namespace kz
