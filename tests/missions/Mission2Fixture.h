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
#include "support/GameFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kMission2Ship = "Ship1(Clone)";

class Mission2Scene : public ::testing::Test {
public:
    struct Heard {
        std::string object, clip;
        double time;
    };

    Mission2Scene() {
        Random::shared().setSeed(1);
        AudioSource::onSoundStarted = [this](const AudioSource& s, const AudioClip& clip, float) {
            heard.push_back({s.gameObject().path(), clip.assetPath(), game.engine.time().time});
        };
    }
    ~Mission2Scene() override {
        AudioSource::onSoundStarted = nullptr;
        game.engine.world().destroyAll();
    }
    void load() { ASSERT_TRUE(game.load("Mission2")); }
    void SetUp() override { load(); }

    // An object the scene must have; the test stops if it is not there.
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        if (!g) throw std::runtime_error("Mission2 has no object " + path);
        return *g;
    }
    GameObject& ship() { return at(kMission2Ship); }
    PlayerHealth& health() { return *ship().getComponent<PlayerHealth>(); }
    AbsorberKickBack& objective() { return *at("AbsorberKickBack").getComponent<AbsorberKickBack>(); }
    Vec3 absorber() { return at("Absorber").transform().position(); }
    Vec3 base() { return at("Basement").transform().position(); }
    std::string textOf(const std::string& path) { return at(path).getComponent<Text>()->text; }
    double now() const { return game.engine.time().time; }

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
