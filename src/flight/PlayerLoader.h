#pragma once
// Spawns the player's ship in a mission scene: on creation it reads the ship number chosen in
// the showroom ("CurrentShip", 1 when absent) and places a copy of ship1 or ship2 at its own
// position and rotation. Any other number spawns no ship.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class PlayerLoader : public Component {
public:
    Ref<GameObject> ship1;  // template of the first flyable ship
    Ref<GameObject> ship2;  // template of the second

    void onCreate() override;

    static void reflect(TypeBuilder<PlayerLoader>& t);
};

}  // namespace kz
