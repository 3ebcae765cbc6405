/*
 * Raises and clears the flag that the throttle polls each frame; holding_ records whether this
 * button still owes a release.
 */
#include "flight/ThrUp.h"

#include "flight/Thr.h"

namespace kz {

void ThrUp::down() {
    Thr::UpPressHold = true;
    holding_ = true;
}

void ThrUp::up() {
    Thr::UpPressHold = false;
    holding_ = false;
}

void ThrUp::onDisable() {
    if (holding_) up();
}

void ThrUp::reflect(TypeBuilder<ThrUp>& t) { t.op("down", &ThrUp::down).op("up", &ThrUp::up); }

KZ_REGISTER_COMPONENT(ThrUp);

}  // namespace kz
