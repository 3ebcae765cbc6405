/*
 * Turns press and release into a class-wide firing flag and remembers its own press, so that being
 * disabled undoes only a press made here.
 */
#include "combat/autoLazer.h"

#include "combat/PlayerShooting.h"

namespace kz {

void autoLazer::down() {
    PlayerShooting::preshold = true;
    holding_ = true;
}

void autoLazer::up() {
    PlayerShooting::preshold = false;
    holding_ = false;
}

void autoLazer::onDisable() {
    if (holding_) up();
}

void autoLazer::reflect(TypeBuilder<autoLazer>& t) { t.op("down", &autoLazer::down).op("up", &autoLazer::up); }

KZ_REGISTER_COMPONENT(autoLazer);

}  // namespace kz
