#pragma once
// Sends ships along paths in Mission 4: every `spawnShip1` seconds (also before the first) a
// copy of `ship1` appears at the start of one of the first two paths, chosen at random, with
// ship1's rotation, and its path follower takes it along that path. One routine per spawner, so
// one ship per period; a switch found off when a wait ends stops the spawning for good.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class BezierPath;

class SpawnManager4 : public Component {
public:
    Ref<GameObject> ship1;  // template with a PathFollower
    float spawnShip1 = 0;   // seconds between ships
    std::vector<Ref<BezierPath>> pathCreator;
    bool spawnship1Bol = false;

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<SpawnManager4>& t);

private:
    Routine Spawn();
    void spawnOne();
};

}  // namespace kz
