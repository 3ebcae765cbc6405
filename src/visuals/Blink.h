#pragma once
// The ship's dash, a HUD control's target: blink() keeps the ship's speed, adds `moveAmount`
// and points all of it along the nose, plays the dash effect (particles and sound of
// `blinkEffect`) and starts a cooldown of `cooldownSure` seconds shown on a gauge that empties
// as it runs; a dash during the cooldown does nothing.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Image;

class Blink : public Component {
public:
    Ref<GameObject> Gemi;         // the ship, with its physics body
    Ref<GameObject> blinkEffect;  // particle effect and sound source of the dash
    Ref<Image> cooldownSprite;    // the cooldown gauge (its fill amount)

private:
    bool cooldownBool = false;  // cooling down

public:
    float cooldownSure = 0;  // cooldown, seconds
    float moveAmount = 0;    // speed added by a dash

private:
    float currentMag = 0;  // speed of the last dash

public:
    void beforeFirstFrame() override;
    void eachFrame() override;

    void blink();
    void Countdown();

    bool coolingDown() const { return cooldownBool; }

    static void reflect(TypeBuilder<Blink>& t);
};

}  // namespace kz
