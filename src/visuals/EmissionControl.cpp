/*
 * Switches one material keyword by the game clock; without a material both steps do nothing.
 */
#include "visuals/EmissionControl.h"

#include "platform/core/Time.h"

namespace kz {

void EmissionControl::onCreate() {
    if (material) material->disableKeyword("_Emission");
}

void EmissionControl::eachFrame() {
    // No flag records the switch, so the keyword is enabled again on each later frame.
    if (material && Time::time() >= kGlowAfterSeconds) material->enableKeyword("_Emission");
}

void EmissionControl::reflect(TypeBuilder<EmissionControl>& t) { t.field("material", &EmissionControl::material); }

KZ_REGISTER_COMPONENT(EmissionControl);

}  // namespace kz
