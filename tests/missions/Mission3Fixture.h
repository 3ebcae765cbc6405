#pragma once
// The real Mission 3 scene loaded headless from the content files, with what its tests share:
// the ship, the towers, the shield, the portal, the sounds started, and ways to bring a tower
// down, to put the ship where a case needs it and to run to a moment of the mission.
#include "combat/HealthAstroid.h"
#include "combat/PlayerHealth.h"
#include "flight/CameraFlightFollow.h"
#include "missions/Mission3Manager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "MissionScene.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kMission3Ship = "Ship1(Clone)";

class Mission3Scene : public MissionScene {
public:
    Mission3Scene() : MissionScene("Mission3") {}

    GameObject& ship() { return at(kMission3Ship); }
    PlayerHealth& health() { return *ship().getComponent<PlayerHealth>(); }
    Mission3Manager& manager() { return *at("Mission3Manager").getComponent<Mission3Manager>(); }
    Vec3 portal() { return at("Portal").transform().position(); }
    Transform& camera() { return at("EarthCamera").transform(); }
    CameraFlightFollow& chase() { return *at("EarthCamera").getComponent<CameraFlightFollow>(); }

    // Brings tower n (1..3) down as the gun does, with one shot more than its health.
    void destroyTower(int n) {
        GameObject& tower = at("Kule" + std::to_string(n));
        auto* h = tower.getComponent<HealthAstroid>();
        h->ChangeHealth(-(h->currentHealth + 1), tower.transform().position());
    }
    // Holds the ship still at a point (no speed, no turning) and lets one frame see it there.
    void shipAt(const Vec3& p) {
        ship().transform().setPosition(p);
        if (auto* body = ship().getComponent<Rigidbody>()) body->setVelocity(Vec3(0));
        game.frames(1);
    }

};

}  // namespace kz::test
