/*
 * Keeps the shared throttle flag and holding_ in step, so that disabling a button that is not held
 * leaves the flag untouched.
 */
#include "flight/ThrDown.h"

#include "flight/Thr.h"

namespace kz {

void ThrDown::down() {
    Thr::DownPressHold = true;
    holding_ = true;
}

void ThrDown::up() {
    Thr::DownPressHold = false;
    holding_ = false;
}

void ThrDown::onDisable() {
    if (holding_) up();
}

void ThrDown::reflect(TypeBuilder<ThrDown>& t) { t.op("down", &ThrDown::down).op("up", &ThrDown::up); }

KZ_REGISTER_COMPONENT(ThrDown);

}  // namespace kz
