/*
 * Picks one of two ship templates by the stored number and instantiates it once, when this
 * component is created.
 */
#include "flight/PlayerLoader.h"

#include "platform/core/Engine.h"
#include "platform/store/StoreSystem.h"

namespace kz {

void PlayerLoader::onCreate() {
    const int n = store().getInt("CurrentShip", 1);
    GameObject* ship = n == 1 ? ship1.get() : n == 2 ? ship2.get() : nullptr;
    // Also covers a chosen template whose reference yields null.
    if (!ship) return;
    world().instantiate(*ship, transform().position(), transform().rotation());
}

void PlayerLoader::reflect(TypeBuilder<PlayerLoader>& t) {
    t.field("ship1", &PlayerLoader::ship1).field("ship2", &PlayerLoader::ship2);
}

KZ_REGISTER_COMPONENT(PlayerLoader);

}  // namespace kz
