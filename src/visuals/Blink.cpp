/*
 * Sets a ship's velocity on request and then refuses further requests until a delayed call clears
 * the flag. cooldownBool links the parts: blink raises it, eachFrame drains the gauge while it is
 * up, and Countdown lowers it.
 */
#include "visuals/Blink.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"

#include <glm/geometric.hpp>

namespace kz {

void Blink::beforeFirstFrame() { cooldownBool = false; }

void Blink::blink() {
    if (cooldownBool) return;
    // A missing ship or body skips only the push; the cooldown and the effect below still run.
    if (GameObject* ship = Gemi.get())
        if (auto* body = ship->getComponent<Rigidbody>()) {
            // Takes the speed whatever its direction: drifting sideways at 30 with moveAmount 20
            // gives 50 straight along the nose.
            currentMag = glm::length(body->velocity()) + moveAmount;
            body->setVelocity(ship->transform().forward() * currentMag);
        }
    cooldownBool = true;
    if (Image* gauge = cooldownSprite.get()) gauge->setFillAmount(1);
    // The string must stay the same as the op name given in reflect.
    invoke("Countdown", cooldownSure);
    if (GameObject* fx = blinkEffect.get()) {
        if (auto* particles = fx->getComponent<ParticleSystem>()) particles->play();
        if (auto* sound = fx->getComponent<AudioSource>()) sound->play();
    }
}

void Blink::eachFrame() {
    // A cooldown of no length has nothing to show (and must not divide by zero).
    if (!cooldownBool || cooldownSure <= 0) return;
    // With a 4 s cooldown, a 0.02 s frame takes 0.005 off the gauge, which empties it after 200
    // such frames.
    if (Image* gauge = cooldownSprite.get()) gauge->setFillAmount(gauge->fillAmount() - Time::deltaTime() / cooldownSure);
}

void Blink::Countdown() { cooldownBool = false; }

void Blink::reflect(TypeBuilder<Blink>& t) {
    t.field("Gemi", &Blink::Gemi)
        .field("blinkEffect", &Blink::blinkEffect)
        .field("cooldownSprite", &Blink::cooldownSprite)
        .state("cooldownBool", &Blink::cooldownBool)
        .field("cooldownSure", &Blink::cooldownSure)
        .field("moveAmount", &Blink::moveAmount)
        .state("currentMag", &Blink::currentMag)
        .op("blink", &Blink::blink)
        .op("Countdown", &Blink::Countdown);
}

KZ_REGISTER_COMPONENT(Blink);

}  // namespace kz
