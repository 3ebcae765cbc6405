/*
 * Adds up game time and, when the interval is reached, drops a copy at the current place before
 * this frame's move and turn are applied.
 */
#include "combat/Spawner.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace kz {

void Spawner::beforeFirstFrame() {
    if (spawnOnStart) Spawn();
}

void Spawner::eachFrame() {
    spawnTimer += Time::deltaTime();
    if (spawnTimer >= spawnFrequency) {
        // Any overshoot is dropped and a frame makes at most one timed copy, however long it was.
        spawnTimer = 0;
        Spawn();
    }
    if (Time::timeScale() <= 0) return;
    // With both defaults at 5, a full circle takes 360 / 5 = 72 frames and 360 units of travel.
    transform().translate(Vec3(0, 0, moveAmount), Space::Self);
    transform().rotate(Vec3(0, turnAmount, 0), Space::Self);
}

void Spawner::Spawn() {
    if (GameObject* t = templateToSpawn.get()) world().instantiate(*t, transform().position(), Quat(1, 0, 0, 0));
}

void Spawner::reflect(TypeBuilder<Spawner>& t) {
    t.field("templateToSpawn", &Spawner::templateToSpawn)
        .field("spawnFrequency", &Spawner::spawnFrequency)
        .field("spawnOnStart", &Spawner::spawnOnStart)
        .field("moveAmount", &Spawner::moveAmount)
        .field("turnAmount", &Spawner::turnAmount)
        .state("spawnTimer", &Spawner::spawnTimer)
        .op("Spawn", &Spawner::Spawn);
}

KZ_REGISTER_COMPONENT(Spawner);

}  // namespace kz
