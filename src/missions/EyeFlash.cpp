/*
 * Drives the tint's alpha as a ramp steered by one flag. The repeating Flash sets flashBool and
 * starts ColorReset, which clears it 2 s later; eachFrame moves alpha up or down by that flag and
 * writes the tint.
 */
#include "missions/EyeFlash.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace kz {

void EyeFlash::beforeFirstFrame() {
    if (auto* renderer = gameObject().getComponent<Renderer>()) mat = &renderer->material();
    if (mat) mat->setColor("_TintColor", flashColor);
    invokeRepeating("Flash", kFirstFlash, repeatRate);
}

void EyeFlash::eachFrame() {
    const float step = Time::deltaTime() * flashSpeed;
    // At speed 5 a rise of 2 s brings alpha to about 10, far below kMostAlpha. The last downward
    // step may end slightly under 0.
    if (flashBool && alpha < kMostAlpha) alpha += step;
    else if (!flashBool && alpha > 0) alpha -= step;
    flashColor = Color{1, 1, 1, alpha};
    if (mat) mat->setColor("_TintColor", flashColor);
}

void EyeFlash::Flash() {
    flashBool = true;
    startRoutine(ColorReset());
}

Routine EyeFlash::ColorReset() {
    co_await waitSeconds(kRiseSeconds);
    flashBool = false;
}

void EyeFlash::reflect(TypeBuilder<EyeFlash>& t) {
    t.field("flashColor", &EyeFlash::flashColor)
        .field("flashSpeed", &EyeFlash::flashSpeed)
        .field("repeatRate", &EyeFlash::repeatRate)
        .state("flashBool", &EyeFlash::flashBool)
        .state("alpha", &EyeFlash::alpha)
        .op("Flash", &EyeFlash::Flash);
}

KZ_REGISTER_COMPONENT(EyeFlash);

}  // namespace kz
