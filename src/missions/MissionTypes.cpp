/*
 * Adds the shared mission components, from result stars to objective markers, to the registry in
 * one call.
 */
#include "missions/MissionTypes.h"

#include "missions/BriefingPanel.h"
#include "missions/ControlsCard.h"
#include "missions/Mission3succssesful.h"
#include "missions/MissionSuccesfull.h"
#include "missions/ObjectiveMarker.h"
#include "missions/ObjectiveMarkers.h"
#include "missions/TextTyper.h"

namespace kz {

void registerMissionTypes() {
    // The strings are the names scene data uses, so they keep the classes' odd spellings; changing
    // one would leave scenes that use it without their component.
    registry().add<MissionSuccesfull>("MissionSuccesfull");
    registry().add<Mission3succssesful>("Mission3succssesful");
    registry().add<TextTyper>("TextTyper");
    registry().add<BriefingPanel>("BriefingPanel");
    registry().add<ControlsCard>("ControlsCard");
    registry().add<ObjectiveMarker>("ObjectiveMarker");
    registry().add<ObjectiveMarkers>("ObjectiveMarkers");
}

}  // namespace kz
