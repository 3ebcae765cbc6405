#pragma once
// A real mission scene loaded headless from the content files (seed 1), with what the missions'
// scene tests share: the sounds started, the objects it must have, running to a moment or until
// the game stands still, and the result window's stars.
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "support/GameFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

class MissionScene : public ::testing::Test {
public:
    struct Heard {
        std::string object, clip;
        double time;
    };

    explicit MissionScene(std::string scene) : scene_(std::move(scene)) {
        Random::shared().setSeed(1);
        AudioSource::onSoundStarted = [this](const AudioSource& s, const AudioClip& clip, float) {
            heard.push_back({s.gameObject().path(), clip.assetPath(), game.engine.time().time});
        };
    }
    ~MissionScene() override {
        AudioSource::onSoundStarted = nullptr;
        game.engine.world().destroyAll();
    }
    void load() { ASSERT_TRUE(game.load(scene_)); }
    void SetUp() override { load(); }

    // An object the scene must have; the test stops if it is not there.
    GameObject& at(const std::string& path) {
        GameObject* g = game.find(path);
        if (!g) throw std::runtime_error(scene_ + " has no object " + path);
        return *g;
    }
    double now() const { return game.engine.time().time; }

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
    // The sounds of a clip, in the order they started.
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

private:
    std::string scene_;
};

}  // namespace kz::test
