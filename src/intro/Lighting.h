#pragma once
// A light that fades, pulses or blinks on its own (the launch site's floodlights and warning
// lights). Each frame it either pulses between `minLight` and `maxLight` at `lighting` per
// second (`flashingFlg`), or fades out at `lighting` per second (grows with a negative rate)
// unless it is held. Timed changes, each from the component's start and each only when its time
// is above 0: a blink off for `flashTimer` seconds at the start (`flashFlg`), the rate reversed
// after `revOnTime`, a hold of `keepTime` seconds after `keepOnTime`, and the end of the pulsing
// after `flashingOff` (with a new rate `flashingOffPower` and intensity `flashingOffIntensity`
// when that rate is above 0).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Light;

class Lighting : public Component {
public:
    float lighting = 1;
    Ref<Light> lightPower;  // the light on this object, taken before the first frame
    bool flashFlg = false;
    float flashTimer = 0.3f;

private:
    bool lightKeepFlg = false;

public:
    float revOnTime = 0;
    float keepOnTime = 0;
    float keepTime = 0;
    bool flashingFlg = false;
    float minLight = 0;
    float maxLight = 1;

private:
    bool lightOffFlg = false;

public:
    float flashingOff = 0;
    float flashingOffPower = 0;
    float flashingOffIntensity = 1;

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Lighting>& t);

private:
    Routine blink();
    Routine reverse();
    Routine hold();
    Routine pulseEnd();
};

}  // namespace kz
