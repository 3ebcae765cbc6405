#pragma once
// The real Mission 4 scene loaded headless from the content files, with what its tests share:
// the ship, the shields and their marks, the sounds started (with the voice lines' subtitles),
// and ways to fly the ship into a shield and to run to a moment of the mission.
#include "missions/Mission4Manager.h"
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

constexpr const char* kMission4Ship = "Ship1(Clone)";

class Mission4Scene : public ::testing::Test {
public:
    struct Heard {
        std::string object, clip;
        double time;
    };

    Mission4Scene() {
        Random::shared().setSeed(1);
        AudioSource::onSoundStarted = [this](const AudioSource& s, const AudioClip& clip, float) {
            heard.push_back({s.gameObject().path(), clip.assetPath(), game.engine.time().time});
        };
    }
    ~Mission4Scene() override {
        AudioSource::onSoundStarted = nullptr;
        game.engine.world().destroyAll();
    }
    void SetUp() override { ASSERT_TRUE(game.load("Mission4")); }

    // An object the scene must have; the test stops if it is not there.
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        if (!g) throw std::runtime_error("Mission4 has no object " + path);
        return *g;
    }
    GameObject& ship() { return at(kMission4Ship); }
    Mission4Manager& manager() { return *at("Mission4Manager").getComponent<Mission4Manager>(); }
    Image& mark(const std::string& moon) { return *at("mark_" + moon).getComponent<Image>(); }
    bool ticked(const std::string& moon) {
        const Image& m = mark(moon);
        return m.sprite && m.sprite->assetPath() == "textures/hud_check.png";
    }
    double now() const { return game.engine.time().time; }

    // Holds the ship still at a point and lets a few frames (with their physics steps) see it there.
    void shipAt(const Vec3& p) {
        ship().transform().setPosition(p);
        if (auto* body = ship().getComponent<Rigidbody>()) body->setVelocity(Vec3(0));
        game.frames(3);
    }
    // Into a moon's shield, on the side facing the start (clear of the moon itself), and back out.
    void flyThrough(const std::string& moon) {
        GameObject* shield = game.find(moon + "Shield");
        const Vec3 centre = shield ? shield->transform().position() : at(moon).transform().position();
        const float radius = shield ? shield->transform().lossyScale().x : 100.f;
        shipAt(centre + Vec3(0, 0, -0.8f * radius));
        shipAt(start);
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
    // Frames until the game stands still (the victory, a game over), at most `seconds` of game time.
    void untilStill(double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60) && game.engine.time().timeScale > 0; ++f) game.frames(1);
    }
    // The sounds whose clip path contains `part`, in the order they started.
    std::vector<Heard> played(const std::string& part) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.clip.find(part) != std::string::npos) out.push_back(h);
        return out;
    }

    Game game;
    std::vector<Heard> heard;
    Vec3 start{0, 500, -2100};  // above the start, out of the raiders' way
};

}  // namespace kz::test
