#pragma once
// A warning when a health runs low (in Mission 1 the Earth's): the moment it falls below
// `below` (a share of its maximum) the alarm sounds once and the screen flashes for
// `flashSeconds`; a banner stays up while it is low. Healing above the mark ends the banner
// and arms the warning again. The flash pulses in game time, so it stands still with a pause.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;
class Image;
class PlayerHealth;

class HealthWarning : public Component {
public:
    Ref<PlayerHealth> health;
    float below = 0.3f;            // share of startingHealth under which the warning shows
    Ref<AudioSource> alarm;
    Ref<Image> flash;              // its alpha pulses; at rest it is clear
    float flashAlpha = 0.3f;       // the pulse's peak
    float flashSeconds = 3;
    float flashRate = 2;           // pulses per second
    Ref<GameObject> banner;        // shown while the health is low

    void beforeFirstFrame() override;
    void eachFrame() override;

    bool warning() const { return low_; }

    static void reflect(TypeBuilder<HealthWarning>& t);

private:
    void setFlash(float alpha);

    bool low_ = false;
    float flashLeft_ = 0;
};

}  // namespace kz
