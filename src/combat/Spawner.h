#pragma once
// Drops a copy of a template every `spawnFrequency` seconds where it is (no rotation), while it
// travels: each frame it moves `moveAmount` units along its own forward axis and turns
// `turnAmount` degrees about its own up axis, so with both set it circles and strews copies
// along its round. Movement and turning are per frame, not per second; while the game stands
// still (time scale 0) it neither moves nor turns. Copies that must not pile up carry a
// TimedObjectDestroyer.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Spawner : public Component {
public:
    Ref<GameObject> templateToSpawn;
    float spawnFrequency = 6;
    bool spawnOnStart = false;  // also one copy before the first frame
    float moveAmount = 5;
    float turnAmount = 5;

private:
    float spawnTimer = 0;

public:
    // One copy now, at the spawner's position (none without a template).
    void Spawn();

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Spawner>& t);
};

}  // namespace kz
