/*
 * Compares the health with the mark once a frame and acts on the change: crossing below starts the
 * alarm, the flash and the banner, and leaving the low state ends the flash and the banner. A
 * health of 0 or less does not count as low, so death ends the warning too.
 */
#include "combat/HealthWarning.h"

#include "combat/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace kz {

void HealthWarning::beforeFirstFrame() {
    setFlash(0);
    if (GameObject* b = banner.get()) b->setActive(false);
}

void HealthWarning::setFlash(float alpha) {
    if (Image* image = flash.get()) image->color.a = alpha;
}

void HealthWarning::eachFrame() {
    const PlayerHealth* h = health.get();
    if (!h) return;
    // As a share, so that 30 of 100 is not below 0.3 (0.3 × 100 is a hair over 30 in floats).
    const bool low = h->currentHealth > 0 && h->startingHealth > 0 && h->currentHealth / h->startingHealth < below;
    // Only the first low frame gets in here, since low_ still holds the last frame's state; it
    // must be updated after both comparisons.
    if (low && !low_) {
        if (AudioSource* sound = alarm.get(); sound && sound->isActiveAndEnabled()) sound->play();
        flashLeft_ = flashSeconds;
    }
    if (!low) flashLeft_ = 0;
    if (low != low_)
        if (GameObject* b = banner.get()) b->setActive(low);
    low_ = low;

    if (flashLeft_ > 0) {
        flashLeft_ = std::max(0.f, flashLeft_ - Time::deltaTime());
        const float phase = (flashSeconds - flashLeft_) * flashRate;
        // A raised cosine starts and ends each pulse clear. At 2 pulses a second the phase is 0.5
        // after 0.25 s, which gives the full flashAlpha, and 1 after 0.5 s, back to 0.
        setFlash(flashLeft_ > 0 ? flashAlpha * 0.5f * (1 - std::cos(phase * 6.2831853f)) : 0);
    } else if (flash && flash->color.a != 0) {
        // Clears what a flash cut short by recovery or death left on the screen.
        setFlash(0);
    }
}

void HealthWarning::reflect(TypeBuilder<HealthWarning>& t) {
    t.field("health", &HealthWarning::health)
        .field("below", &HealthWarning::below)
        .field("alarm", &HealthWarning::alarm)
        .field("flash", &HealthWarning::flash)
        .field("flashAlpha", &HealthWarning::flashAlpha)
        .field("flashSeconds", &HealthWarning::flashSeconds)
        .field("flashRate", &HealthWarning::flashRate)
        .field("banner", &HealthWarning::banner);
}

KZ_REGISTER_COMPONENT(HealthWarning);

}  // namespace kz
