/*
 * Runs one cooldown at a time: step counts timeLeft down each frame and works out the minutes and
 * seconds, while the display routine only prints them. The flag stop links the parts: startTimer
 * clears it, step sets it when the time has run out, and TechActivate accepts a press only while
 * it is set. The shield's own time runs separately, through a delayed call to TechDeactivate.
 */
#include "combat/EnergyShieldButton.h"

#include "combat/TechRefusal.h"

#include "localization/LocalizationManager.h"
#include "platform/core/Time.h"
#include "platform/ui/AbilityButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kz {

std::string EnergyShieldButton::format(float minutes, float seconds) {
    char buf[32];
    // Whole numbers rounded half away from zero, the seconds with two digits.
    std::snprintf(buf, sizeof buf, "%ld:%02ld", std::lround(minutes), std::lround(seconds));
    return buf;
}

void EnergyShieldButton::onCreate() {
    // Kept before the countdown starts to eat timeLeft; later cooldowns are refilled from this
    // copy.
    timerDefault_ = timeLeft;
    startTimer();
}

void EnergyShieldButton::setText(const std::string& text) {
    if (GameObject* g = CdText.get())
        if (Text* t = g->getComponent<Text>()) t->setText(text);
}

void EnergyShieldButton::startTimer() {
    stop = false;
    // A step of no length takes no time off but works out minutes and seconds, so the display
    // routine starts with the new figures and not those of the last cooldown.
    step(0);
    display_ = startRoutine(display());
    if (GameObject* g = cooldownObj.get())
        if (Image* image = g->getComponent<Image>()) image->setFillAmount(1);
    if (AbilityButton* b = gameObject().getComponent<AbilityButton>()) b->startCooldown(timeLeft);
}

void EnergyShieldButton::eachFrame() {
    if (!stop) step(Time::deltaTime());
}

void EnergyShieldButton::step(float dt) {
    timeLeft -= dt;
    minutes_ = std::floor(timeLeft / 60);
    // Held at 59 because format rounds: 119.7 s is 1 minute and 59.7 s, which would otherwise read
    // "1:60".
    seconds_ = std::min(std::fmod(timeLeft, 60.f), 59.f);
    // The floor turns negative only below zero, so a time of exactly 0 still shows "0:00" and the
    // ready state comes on a later step.
    if (minutes_ < 0) {
        setText(LocalizationManager::Instance().GetText("skill_ready"));
        if (GameObject* fx = particleObject.get()) fx->setActive(true);
        if (AbilityButton* b = gameObject().getComponent<AbilityButton>()) b->setReady();
        stop = true;
        minutes_ = 0;
        seconds_ = 0;
    }
    if (GameObject* g = cooldownObj.get())
        if (Image* image = g->getComponent<Image>()) {
            // Linear to 0 as the time runs out; a time at or past 0 empties it (no division by 0).
            const float fill = image->fillAmount();
            // A last step longer than the time left overshoots: with 0.01 s left and a dt of 0.016
            // the fill is multiplied by 1 - 1.6, hence the bound at 0.
            image->setFillAmount(timeLeft > 0 ? std::max(0.f, fill - fill / timeLeft * dt) : 0.f);
        }
}

Routine EnergyShieldButton::display() {
    while (!stop) {
        setText(format(minutes_, seconds_));
        co_await waitSeconds(0.2);
    }
}

void EnergyShieldButton::TechActivate() {
    GameObject* shield = energyShieldObject.get();
    // A shield that is still up refuses the press even when the cooldown is over, as does a
    // missing one.
    if (stop && shield && !shield->activeSelf()) {
        shield->setActive(true);
        // startTimer counts from timeLeft, so the refill has to come first.
        timeLeft = timerDefault_;
        startTimer();
        // Called by the name that reflect lists, so a rename must change both. With the defaults
        // the shield covers the first 10 of the 180 seconds of cooldown.
        invoke("TechDeactivate", techSure);
        return;
    }
    refuseTech(gameObject());
}

void EnergyShieldButton::TechDeactivate() {
    if (GameObject* shield = energyShieldObject.get()) shield->setActive(false);
    // The ready effect goes out with the shield, not at the press.
    if (GameObject* fx = particleObject.get()) fx->setActive(false);
}

void EnergyShieldButton::reflect(TypeBuilder<EnergyShieldButton>& t) {
    t.field("timeLeft", &EnergyShieldButton::timeLeft)
        .field("stop", &EnergyShieldButton::stop)
        .state("minutes", &EnergyShieldButton::minutes_)
        .state("seconds", &EnergyShieldButton::seconds_)
        .field("cooldownObj", &EnergyShieldButton::cooldownObj)
        .field("CdText", &EnergyShieldButton::CdText)
        .field("techSure", &EnergyShieldButton::techSure)
        .field("energyShieldObject", &EnergyShieldButton::energyShieldObject)
        .state("timerDefault", &EnergyShieldButton::timerDefault_)
        .field("particleObject", &EnergyShieldButton::particleObject)
        .op("TechActivate", &EnergyShieldButton::TechActivate)
        .op("TechDeactivate", &EnergyShieldButton::TechDeactivate)
        .op("startTimer", &EnergyShieldButton::startTimer);
}

KZ_REGISTER_COMPONENT(EnergyShieldButton);

}  // namespace kz
