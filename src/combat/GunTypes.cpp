/*
 * Enters the shooting components and TargetCues in the type registry, under their class names,
 * when registerGunTypes is called.
 */
#include "combat/GunTypes.h"

#include "combat/PlayerShooting.h"
#include "combat/TargetCues.h"
#include "combat/autoLazer.h"
#include "combat/bullet.h"

namespace kz {

void registerGunTypes() {
    registry().add<PlayerShooting>("PlayerShooting");
    registry().add<autoLazer>("autoLazer");
    registry().add<bullet>("bullet");
    registry().add<TargetCues>("TargetCues");
}

}  // namespace kz
