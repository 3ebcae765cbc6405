#pragma once

namespace kz {

// Mission2Manager, StartShipsMoving, AbsorberKickBack, GezegenTas.
void registerMission2Types();

}  // namespace kz
