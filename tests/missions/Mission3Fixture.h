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
#include "support/GameFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kMission3Ship = "Ship1(Clone)";

class Mission3Scene : public ::testing::Test {
public:
    struct Heard {
        std::string object, clip;
        double time;
    };

    Mission3Scene() {
        Random::shared().setSeed(1);
        AudioSource::onSoundStarted = [this](const AudioSource& s, const AudioClip& clip, float) {
            heard.push_back({s.gameObject().path(), clip.assetPath(), game.engine.time().time});
        };
    }
    ~Mission3Scene() override {
        AudioSource::onSoundStarted = nullptr;
        game.engine.world().destroyAll();
    }
    void SetUp() override { ASSERT_TRUE(game.load("Mission3")); }

    // An object the scene must have; the test stops if it is not there.
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        if (!g) throw std::runtime_error("Mission3 has no object " + path);
        return *g;
    }
    GameObject& ship() { return at(kMission3Ship); }
    PlayerHealth& health() { return *ship().getComponent<PlayerHealth>(); }
    Mission3Manager& manager() { return *at("Mission3Manager").getComponent<Mission3Manager>(); }
    Vec3 portal() { return at("Portal").transform().position(); }
    Transform& camera() { return at("EarthCamera").transform(); }
    CameraFlightFollow& chase() { return *at("EarthCamera").getComponent<CameraFlightFollow>(); }
    double now() const { return game.engine.time().time; }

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
    // Frames until game time t; a game that stands still before then fails the test, not hangs it.
    void untilTime(double t) {
        const long long cap = static_cast<long long>((t - now()) * 60) + 120;
        for (long long f = 0; now() + 1e-9 < t; ++f) {
            if (f > cap) {
                ADD_FAILURE() << "game time stopped at " << now() << " before " << t;
                return;
            }
            game.frames(1);
        }
    }
    // Frames until the game stands still (a victory, a game over), at most `seconds` of game time.
    void untilStill(double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60) && game.engine.time().timeScale > 0; ++f) game.frames(1);
    }
    std::vector<Heard> played(const std::string& clip) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.clip == clip) out.push_back(h);
        return out;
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

    Game game;
    std::vector<Heard> heard;
};

}  // namespace kz::test
