#pragma once
// The real Mission 1 scene loaded headless from the content files, with the look-ups its tests
// share: the ship, the Earth, the enemies, the countdown and the result window's stars.
#include "combat/EnemyManager.h"
#include "combat/PlayerHealth.h"
#include "missions/CountDown.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kShip = "Ship1(Clone)";

class Mission1Scene : public ::testing::Test {
public:
    Mission1Scene() {
        EnemyManager::spawn = false;
        Random::shared().setSeed(1);
        EXPECT_TRUE(game.load("Mission1"));
    }
    ~Mission1Scene() override {
        game.engine.world().destroyAll();
        EnemyManager::spawn = false;
    }

    World& world() { return game.engine.world(); }
    // An object the scene must have; the test stops if it is not there.
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        if (!g) throw std::runtime_error("Mission1 has no object " + path);
        return *g;
    }
    std::vector<GameObject*> enemies() {
        std::vector<GameObject*> out;
        for (GameObject* g : world().findAllWithTag("Enemy"))
            if (!g->destroying()) out.push_back(g);
        return out;
    }
    PlayerHealth& earth() { return *at("Dunya").getComponent<PlayerHealth>(); }
    PlayerHealth& ship() { return *at(kShip).getComponent<PlayerHealth>(); }
    CountDown& countdown() { return *at("MissionCanvas/Sure").getComponent<CountDown>(); }
    std::string label() { return at("MissionCanvas/Sure").getComponent<Text>()->text; }
    // Frames until game time t; a game that stands still before then fails the test, not hangs it.
    void untilTime(double t) {
        const long long cap = static_cast<long long>((t - game.engine.time().time) * 60) + 120;
        for (long long f = 0; game.engine.time().time + 1e-9 < t; ++f) {
            if (f > cap) {
                ADD_FAILURE() << "game time stopped at " << game.engine.time().time << " before " << t;
                return;
            }
            game.frames(1);
        }
    }
    // Full stars of the result window, left to right.
    int fullStars() {
        int n = 0;
        for (int i = 1; i <= 5; ++i) {
            auto* img = at("MissionCanvas/BolumBasarili/Stars/Star" + std::to_string(i)).getComponent<Image>();
            n += img->sprite && img->sprite->assetPath() == "textures/hud_star_full.png";
        }
        return n;
    }
    // A copy of an enemy template right on the Earth's surface (or wherever asked).
    GameObject& enemyAt(const Vec3& p, const char* kind = "Enemy1") {
        std::string error;
        GameObject* tmpl = game.library.templateNamed(kind, world(), error);
        EXPECT_NE(tmpl, nullptr) << error;
        return world().instantiate(*tmpl, p, Quat(1, 0, 0, 0));
    }
    void briefingOver() { untilTime(10.05); }

    Game game;
};

}  // namespace kz::test
