#pragma once
// The Mission 1 spawner. Once StartSpawn is called it runs one chain of spawn ticks, one every
// `spawnTime` seconds: each tick copies one of the three enemy templates (equal chance) at one
// of the spawn points (equal chance). The chain ends for good at the first tick that finds
// spawning switched off (the class-wide `spawn`) or the player ship dead or missing.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class PlayerHealth;

class EnemyManager : public Component {
private:
    Ref<PlayerHealth> playerHealth;  // of the object tagged "Player", looked up at each tick

public:
    float spawnTime = 3;
    std::vector<Ref<GameObject>> spawnPoints;  // their positions and rotations
    Ref<GameObject> enemy0;
    Ref<GameObject> enemy1;
    Ref<GameObject> enemy2;

    // Spawning allowed; Mission 1 switches it on when its briefing ends.
    static bool spawn;

private:
    int i = 0;  // the template picked at the last tick

public:
    // Schedules the first tick after spawnTime seconds.
    void StartSpawn();
    // One tick (run as the delayed call "Spawn").
    void Spawn();

    int lastKind() const { return i; }

    static void reflect(TypeBuilder<EnemyManager>& t);
};

}  // namespace kz
