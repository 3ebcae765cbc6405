/*
 * Drives the intensity of the light on its own object. Four routines started together each wait
 * for their own time and then change a flag, the rate or the light, while eachFrame() applies the
 * current flags and rate. They share lighting, so order in time matters: the end of the pulsing
 * may replace a rate that was reversed earlier, and a later reversal flips the new one.
 */
#include "intro/Lighting.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"

#include <algorithm>

namespace kz {

namespace {

// A light's intensity never goes below zero: a fade that overshoots ends dark, not as a light
// that takes light away.
void setIntensity(Light& light, float value) { light.intensity = std::max(value, 0.f); }

}  // namespace

void Lighting::beforeFirstFrame() {
    // Must be set before the routines start, because blink() uses it before its first wait.
    lightPower = Ref(getComponent<Light>());
    startRoutine(blink());
    startRoutine(reverse());
    startRoutine(hold());
    startRoutine(pulseEnd());
}

Routine Lighting::blink() {
    if (!flashFlg) co_return;
    if (Light* l = lightPower.get()) l->setEnabled(false);
    co_await waitSeconds(flashTimer);
    // Looked up again, since the light may have been destroyed during the wait.
    if (Light* l = lightPower.get()) l->setEnabled(true);
}

Routine Lighting::reverse() {
    if (revOnTime <= 0) co_return;
    co_await waitSeconds(revOnTime);
    // A fade of 1 per second becomes a rise of 1 per second.
    lighting = -lighting;
}

Routine Lighting::hold() {
    if (keepOnTime <= 0) co_return;
    co_await waitSeconds(keepOnTime);
    // Pauses the fade but not the pulsing. eachFrame() clears the flag once keepTime has run out;
    // with a keepTime of 0 it is not cleared there and the hold stays.
    lightKeepFlg = true;
}

Routine Lighting::pulseEnd() {
    if (flashingOff <= 0) co_return;
    co_await waitSeconds(flashingOff);
    flashingFlg = false;
    // Without a new rate, the light fades on from its present intensity at the old one.
    if (flashingOffPower > 0) {
        if (Light* l = lightPower.get()) setIntensity(*l, flashingOffIntensity);
        lighting = flashingOffPower;
    }
}

void Lighting::eachFrame() {
    Light* light = lightPower.get();
    if (!light) return;
    const float step = lighting * Time::deltaTime();
    if (flashingFlg) {
        if (lightOffFlg) {
            setIntensity(*light, light->intensity - step);
            // Must include equality: setIntensity() stops at 0, so with minLight 0 a strict test
            // would keep the light dark. The bounds can be overshot by up to one frame's step.
            if (light->intensity <= minLight) lightOffFlg = false;
        } else {
            setIntensity(*light, light->intensity + step);
            if (light->intensity > maxLight) lightOffFlg = true;
        }
    } else if (light->intensity > 0 && light->enabled() && !lightKeepFlg) {
        // Applies to a lit, enabled light, so the fade waits while blink() has it off, and a light
        // already at 0 stays there even with a negative rate.
        setIntensity(*light, light->intensity - step);
    }
    // Runs down only during a hold, whether or not the light is pulsing.
    if (lightKeepFlg && keepTime > 0) {
        keepTime -= Time::deltaTime();
        if (keepTime <= 0) lightKeepFlg = false;
    }
}

void Lighting::reflect(TypeBuilder<Lighting>& t) {
    t.field("lighting", &Lighting::lighting)
        .state("lightPower", &Lighting::lightPower)
        .field("flashFlg", &Lighting::flashFlg)
        .field("flashTimer", &Lighting::flashTimer)
        .state("lightKeepFlg", &Lighting::lightKeepFlg)
        .field("revOnTime", &Lighting::revOnTime)
        .field("keepOnTime", &Lighting::keepOnTime)
        .field("keepTime", &Lighting::keepTime)
        .field("flashingFlg", &Lighting::flashingFlg)
        .field("minLight", &Lighting::minLight)
        .field("maxLight", &Lighting::maxLight)
        .state("lightOffFlg", &Lighting::lightOffFlg)
        .field("flashingOff", &Lighting::flashingOff)
        .field("flashingOffPower", &Lighting::flashingOffPower)
        .field("flashingOffIntensity", &Lighting::flashingOffIntensity);
}

KZ_REGISTER_COMPONENT(Lighting);

}  // namespace kz
