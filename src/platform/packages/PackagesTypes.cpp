/*
 * Adds ten component types to the registry, each under a string equal to its class name. The whole
 * set goes in with one call, and that call registers nothing beyond this list. ToastMessage.h
 * supplies two of the types, ToastMessage and ShowToast.
 */
#include "platform/packages/PackagesTypes.h"

#include "platform/core/Reflection.h"
#include "platform/packages/Actor.h"
#include "platform/packages/BezierPath.h"
#include "platform/packages/CameraShake.h"
#include "platform/packages/DecalPool.h"
#include "platform/packages/Joystick.h"
#include "platform/packages/ToastMessage.h"
#include "platform/packages/Turret.h"

namespace kz {

void registerPackageTypes() {
    registry().add<ToastMessage>("ToastMessage");
    registry().add<ShowToast>("ShowToast");
    registry().add<Joystick>("Joystick");
    registry().add<CameraShaker>("CameraShaker");
    registry().add<CameraVibration>("CameraVibration");
    registry().add<BulletHolePool>("BulletHolePool");
    registry().add<BezierPath>("BezierPath");
    registry().add<PathFollower>("PathFollower");
    registry().add<Turret>("Turret");
    registry().add<Actor>("Actor");
}

}  // namespace kz
