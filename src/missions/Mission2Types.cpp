/*
 * Registers the four Mission 2 components by name, so that the manager, the ships, the absorber
 * and the stones are known to the registry.
 */
#include "missions/Mission2Types.h"

#include "missions/AbsorberKickBack.h"
#include "missions/GezegenTas.h"
#include "missions/Mission2Manager.h"
#include "missions/StartShipsMoving.h"

namespace kz {

void registerMission2Types() {
    registry().add<Mission2Manager>("Mission2Manager");
    registry().add<StartShipsMoving>("StartShipsMoving");
    registry().add<AbsorberKickBack>("AbsorberKickBack");
    registry().add<GezegenTas>("GezegenTas");
}

}  // namespace kz
