/*
 * Puts three component types into the registry through one explicit call, where other combat
 * components use KZ_REGISTER_COMPONENT.
 */
#include "combat/CombatTypes.h"

#include "combat/HealthWarning.h"
#include "combat/PlayerHealth.h"
#include "combat/ShipShield.h"

namespace kz {

void registerCombatTypes() {
    registry().add<PlayerHealth>("PlayerHealth");
    registry().add<ShipShield>("ShipShield");
    registry().add<HealthWarning>("HealthWarning");
}

}  // namespace kz
