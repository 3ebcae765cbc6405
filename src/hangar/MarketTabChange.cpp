/*
 * Clears the turntable when a tab button calls DestroyObjects().
 */
#include "hangar/MarketTabChange.h"

#include "shell/Turntable.h"
#include "platform/core/Engine.h"

namespace kz {

void MarketTabChange::DestroyObjects() {
    // The turntable is found by its object name, so renaming "Rotater" in the scene would leave
    // the model standing.
    if (GameObject* turntable = world().find("Rotater")) removeFirstChild(*turntable);
}

void MarketTabChange::reflect(TypeBuilder<MarketTabChange>& t) { t.op("DestroyObjects", &MarketTabChange::DestroyObjects); }

KZ_REGISTER_COMPONENT(MarketTabChange);

}  // namespace kz
