/*
 * Adds the flight and camera component classes included here to the registry, each under a string
 * equal to its class name.
 */
#include "flight/FlightTypes.h"

#include "flight/CameraButton.h"
#include "flight/CameraController.h"
#include "flight/CameraFlightFollow.h"
#include "flight/CameraFollow.h"
#include "flight/CameraFollowRobot.h"
#include "flight/CustomP.h"
#include "flight/SurfaceBounce.h"
#include "flight/CustomPointer.h"
#include "flight/LookCamera.h"
#include "flight/PlayerFlightControl.h"
#include "flight/PlayerLoader.h"
#include "flight/Thr.h"
#include "flight/ThrDown.h"
#include "flight/ThrTrainer.h"
#include "flight/ThrUp.h"
#include "platform/core/Reflection.h"

namespace kz {

// A new component for this list needs both its header above and a line here. The compiler checks
// the template argument but not the string, so when a class is renamed the string has to be looked
// at separately.
void registerFlightTypes() {
    registry().add<CustomP>("CustomP");
    registry().add<SurfaceBounce>("SurfaceBounce");
    registry().add<CustomPointer>("CustomPointer");
    registry().add<Thr>("Thr");
    registry().add<ThrUp>("ThrUp");
    registry().add<ThrDown>("ThrDown");
    registry().add<ThrTrainer>("ThrTrainer");
    registry().add<PlayerFlightControl>("PlayerFlightControl");
    registry().add<CameraFlightFollow>("CameraFlightFollow");
    registry().add<CameraFollowRobot>("CameraFollowRobot");
    registry().add<CameraFollow>("CameraFollow");
    registry().add<LookCamera>("LookCamera");
    registry().add<CameraController>("CameraController");
    registry().add<CameraButton>("CameraButton");
    registry().add<PlayerLoader>("PlayerLoader");
}

}  // namespace kz
