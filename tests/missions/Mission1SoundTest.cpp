// Mission 1's sounds, read from the trace of a headless run of the program: every sound started
// is a "sound" event with its clip, the object that plays it and its volume.
#include "support/RunGame.h"

#include <fstream>
#include <map>

using namespace kz;

namespace {

struct Heard {
    int count = 0;
    double first = -1;
    float loudest = 0;
};

std::map<std::string, Heard> soundsOf(const test::GameRun& run, const std::string& clip) {
    std::map<std::string, Heard> out;  // by object
    for (const auto& e : run.events("sound")) {
        if (e["clip"] != clip) continue;
        Heard& h = out[e["object"].get<std::string>()];
        if (h.count++ == 0) h.first = e["time"].get<double>();
        h.loudest = std::max(h.loudest, e["volume"].get<float>());
    }
    return out;
}

}  // namespace

TEST(Mission1Sounds, TheGunAHitAnExplosionAndTheVictoryAreHeard) {
    test::TempDir dir;
    {
        // The fight starts at 10 s; the ship takes a hit, the gun fires from then on, and the time
        // is cut so that the victory comes after the first enemy has reached the Earth.
        std::ofstream script(dir.path() / "input.json");
        script << R"js({"events": [
          {"at": 10.2, "do": "set", "object": "MissionCanvas/Sure", "component": "CountDown", "field": "timeLeft", "value": 18},
          {"at": 10.5, "do": "call", "object": "Ship1(Clone)", "component": "PlayerHealth", "operation": "ChangeHealth2", "arg": 5},
          {"at": 11, "do": "call", "object": "AutoFireButton", "component": "autoLazer", "operation": "down"}]})js";
    }
    const auto run = test::runGame(
        dir, {"--scene", "Mission1", "--seconds", "31", "--input", (dir.path() / "input.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const auto gun = soundsOf(run, "sounds/laser.wav");
    ASSERT_EQ(gun.count("Ship1(Clone)/GunBarrelEnd"), 1u) << "the gun is heard from its barrel";
    EXPECT_GT(gun.at("Ship1(Clone)/GunBarrelEnd").count, 5) << "every shot is heard";
    EXPECT_GE(gun.at("Ship1(Clone)/GunBarrelEnd").first, 11.0);

    const auto hit = soundsOf(run, "sounds/hit.wav");
    ASSERT_EQ(hit.count("Ship1(Clone)"), 1u);
    EXPECT_NEAR(hit.at("Ship1(Clone)").first, 10.5, 0.05);

    const auto boom = soundsOf(run, "sounds/explosion.wav");
    ASSERT_FALSE(boom.empty()) << "an enemy reaching the Earth or shot down explodes";
    for (const auto& [object, h] : boom) EXPECT_GT(h.loudest, 0.1f) << object;

    const auto victory = soundsOf(run, "sounds/victory_jingle.wav");
    ASSERT_EQ(victory.count("MissionCanvas/Sure"), 1u);
    EXPECT_EQ(victory.at("MissionCanvas/Sure").count, 1);
    EXPECT_NEAR(victory.at("MissionCanvas/Sure").first, 10.2 + 18, 0.1) << "when the time runs out";
    EXPECT_GT(victory.at("MissionCanvas/Sure").loudest, 0.1f);

    const auto music = soundsOf(run, "sounds/music_mission_loop.wav");
    ASSERT_EQ(music.count("BackgroundMusic"), 1u);
    EXPECT_EQ(music.at("BackgroundMusic").first, 0.0) << "the music starts with the scene";
}
