/*
 * Adds this mission's two component types to the shared registry under their class names.
 */
#include "missions/Mission3Types.h"

#include "missions/Mission3Manager.h"
#include "missions/ShowWhileActive.h"

namespace kz {

void registerMission3Types() {
    registry().add<Mission3Manager>("Mission3Manager");
    registry().add<ShowWhileActive>("ShowWhileActive");
}

}  // namespace kz
