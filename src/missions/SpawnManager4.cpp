/*
 * Runs an endless timer routine that copies a template ship onto a randomly picked path, until its
 * switch is found off.
 */
#include "missions/SpawnManager4.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/packages/BezierPath.h"

#include <algorithm>

namespace kz {

void SpawnManager4::beforeFirstFrame() { startRoutine(Spawn()); }

Routine SpawnManager4::Spawn() {
    for (;;) {
        // The period is read anew on each pass, so a changed `spawnShip1` counts from the next
        // wait.
        co_await waitSeconds(spawnShip1);
        if (!spawnship1Bol) co_return;
        spawnOne();
    }
}

void SpawnManager4::spawnOne() {
    const GameObject* original = ship1.get();
    // Five paths give 2 choices, one path gives 1; with none the method leaves before an index is
    // drawn.
    const int choices = static_cast<int>(std::min<size_t>(pathCreator.size(), 2));
    if (!original || choices == 0) return;
    BezierPath* path = pathCreator[static_cast<size_t>(Random::shared().range(0, choices))].get();
    // An unusable path costs this period its ship; the routine simply waits for the next one.
    if (!path || path->points.empty()) return;
    GameObject& copy = world().instantiate(*original, path->firstPoint(), original->transform().rotation());
    if (auto* follower = copy.getComponent<PathFollower>()) follower->setPath(path);
}

void SpawnManager4::reflect(TypeBuilder<SpawnManager4>& t) {
    t.field("ship1", &SpawnManager4::ship1)
        .field("spawnShip1", &SpawnManager4::spawnShip1)
        .field("pathCreator", &SpawnManager4::pathCreator)
        .field("spawnship1Bol", &SpawnManager4::spawnship1Bol);
}

KZ_REGISTER_COMPONENT(SpawnManager4);

}  // namespace kz
