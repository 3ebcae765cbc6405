#include "combat/autoLazer.h"

#include "combat/PlayerShooting.h"

namespace kz {

void autoLazer::down() { PlayerShooting::preshold = true; }
void autoLazer::up() { PlayerShooting::preshold = false; }

void autoLazer::reflect(TypeBuilder<autoLazer>& t) { t.op("down", &autoLazer::down).op("up", &autoLazer::up); }

}  // namespace kz
