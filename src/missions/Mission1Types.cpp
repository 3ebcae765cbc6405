/*
 * Registers the two Mission 1 components under the names given as strings here.
 */
#include "missions/Mission1Types.h"

#include "missions/CountDown.h"
#include "missions/Mission1Manager.h"

namespace kz {

void registerMission1Types() {
    registry().add<Mission1Manager>("Mission1Manager");
    registry().add<CountDown>("CountDown");
}

}  // namespace kz
