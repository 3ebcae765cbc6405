/*
 * Enters the asteroid and hazard components in the type registry when registerHazardTypes is
 * called, each under its class name.
 */
#include "combat/HazardTypes.h"

#include "combat/ActorDamageToHealth.h"
#include "combat/MarsAstroids.h"
#include "combat/MayinAttack.h"
#include "combat/RotateAstreoid.h"
#include "combat/SendAstreoids.h"
#include "combat/SlowMotion.h"
#include "combat/Spawner.h"
#include "combat/TimedObjectDestroyer.h"

namespace kz {

void registerHazardTypes() {
    registry().add<RotateAstreoid>("RotateAstreoid");
    registry().add<MarsAstroids>("MarsAstroids");
    registry().add<Spawner>("Spawner");
    registry().add<TimedObjectDestroyer>("TimedObjectDestroyer");
    registry().add<SlowMotion>("SlowMotion");
    registry().add<SendAstreoids>("SendAstreoids");
    // Class and string are both spelled with a dotless ı, unlike the header's file name; a plain i
    // would be another name.
    registry().add<MayınAttack>("MayınAttack");
    registry().add<ActorDamageToHealth>("ActorDamageToHealth");
}

}  // namespace kz
