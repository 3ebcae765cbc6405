#pragma once
// The real Mission 2 scene loaded headless from the content files, with what its tests share:
// the ship, the absorber's objective, the stones, the base, the sounds started, and ways to put
// the ship where a case needs it and to run the scan and the stone phase quickly.
#include "combat/PlayerHealth.h"
#include "flight/PlayerFlightControl.h"
#include "missions/AbsorberKickBack.h"
#include "missions/GezegenTas.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "MissionScene.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kMission2Ship = "Ship1(Clone)";

class Mission2Scene : public MissionScene {
public:
    Mission2Scene() : MissionScene("Mission2") {}

    GameObject& ship() { return at(kMission2Ship); }
    PlayerHealth& health() { return *ship().getComponent<PlayerHealth>(); }
    AbsorberKickBack& objective() { return *at("AbsorberKickBack").getComponent<AbsorberKickBack>(); }
    Vec3 absorber() { return at("Absorber").transform().position(); }
    Vec3 base() { return at("Basement").transform().position(); }
    std::string textOf(const std::string& path) { return at(path).getComponent<Text>()->text; }

    // Puts the ship at a point (it keeps its heading) and lets one frame see it there.
    void shipAt(const Vec3& p) {
        ship().transform().setPosition(p);
        game.frames(1);
    }
    // Holds the ship at a point for a while, against the drag.
    void holdAt(const Vec3& p, double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5); ++f) {
            ship().transform().setPosition(p);
            game.frames(1);
        }
    }
    // The scan done and the stones out: held in range until the formula has come and gone.
    void stonePhase() {
        game.frames(1);  // the objective's first frame clears what an earlier play left
        const Vec3 inRange = absorber() + Vec3(0, 0, -1500);
        for (int f = 0; !AbsorberKickBack::taslarUIAktif && f < 30 * 60; ++f) {
            ship().transform().setPosition(inRange);
            game.frames(1);
        }
        ASSERT_TRUE(AbsorberKickBack::taslarUIAktif) << "the stones never came out";
    }
    std::vector<GameObject*> stones(const char* group) {
        std::vector<GameObject*> out;
        for (Transform* t : at(group).transform().children())
            if (!t->gameObject().destroying()) out.push_back(&t->gameObject());
        return out;
    }
    // Flies the ship through every stone of a group, one frame at each.
    void collect(const char* group) {
        for (GameObject* s : stones(group)) shipAt(s->transform().position());
        game.frames(1);
    }

};

}  // namespace kz::test
