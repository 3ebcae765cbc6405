// The start of the game: the first-run defaults and the splash screen's choice of road.
#include "platform/core/Time.h"
#include "shell/ApplicationManager.h"
#include "support/GameFixture.h"

using namespace kz;
using kz::test::Game;

// Watches the settings store during the first load of the main menu and again during a second one.
// The first must write the whole list of defaults, the second nothing, while the frame rate is
// asked for both times.
TEST(FirstRun, WritesTheDefaultsInOrderOnceAndAsksFor60Fps) {
    Game game;
    std::vector<std::pair<std::string, long long>> writes;
    // Installed before the load so that it sees the very first write.
    game.store.setWriteObserver([&](const StoreEntry& e) { writes.emplace_back(e.key, e.i); });

    ASSERT_TRUE(game.load("MainMenu"));
    const std::vector<std::pair<std::string, long long>> expected = {
        {"HasPlayed", 1},       {"MevcutGemi", 1},      {"ship1", 1},
        {"Gemi2", 0},           {"Gemi3", 0},           {"Mission1Gecildi", 0},
        {"Mission2Gecildi", 0}, {"Mission3Gecildi", 0}, {"Mission4Gecildi", 0}};
    // Compares whole sequences, so a missing, extra, repeated or reordered write fails as well as
    // a wrong value.
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);
    // Keys owned by other writers stay absent so their readers use their own defaults.
    for (const char* key : {"CurrentShip", "CurrentMission", "RocketLaunched", "Mission1Passed", "MasterVolume"})
        EXPECT_FALSE(game.store.hasKey(key)) << key;

    // A later visit of the main menu keeps the progress and writes nothing.
    game.store.setInt("Mission1Gecildi", 1);
    writes.clear();
    // Spoils the value, so that finding 60 again proves the second load sets it and it is not left
    // over from the first.
    game.engine.time().targetFrameRate = -1;
    ASSERT_TRUE(game.load("MainMenu"));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(game.store.getInt("Mission1Gecildi"), 1);
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);
}

TEST(FirstRun, DefaultsReachTheFileByTheEndOfTheFrame) {
    Game game;
    ASSERT_TRUE(game.load("MainMenu"));
    game.frames(1);
    // A second store opened on the same file sees what was written to disk, not what the running
    // game holds in memory.
    SettingsStore reopened(game.store.file());
    EXPECT_EQ(reopened.getInt("HasPlayed"), 1);
    EXPECT_EQ(reopened.getInt("ship1"), 1);
    EXPECT_TRUE(reopened.hasKey("Mission4Gecildi"));
}

// The optional tells a key that was never written (nullopt) from a stored 0.
struct SplashCase {
    const char* name;
    std::optional<int> rocketLaunched;
    const char* next;
};

class SplashRoad : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashRoad, LeadsToTheRightSceneAfterFourSeconds) {
    const SplashCase& c = GetParam();
    Game game;
    // Written before the scene loads, because the choice is made as Splash starts.
    if (c.rocketLaunched) game.store.setInt("RocketLaunched", *c.rocketLaunched);
    ASSERT_TRUE(game.load("Splash"));
    game.frames(1);  // the splash screen takes its choice before its first frame
    // 1 + 238 = 239 frames, one short of the 240 that make four seconds at 60 fps; the two frames
    // further down reach 241 and pass the mark.
    game.frames(238);
    EXPECT_EQ(game.scene(), "Splash") << "left the splash screen early";
    game.frames(2);
    EXPECT_EQ(game.scene(), c.next);
}

// An absent key and 0 lead to ToHelicopter. The other values tried, 7 and -1 included, lead to
// MainMenu, so the test is for nonzero and not for exactly 1.
INSTANTIATE_TEST_SUITE_P(Splash, SplashRoad,
                         ::testing::Values(SplashCase{"absent", std::nullopt, "ToHelicopter"},
                                           SplashCase{"zero", 0, "ToHelicopter"},
                                           SplashCase{"one", 1, "MainMenu"},
                                           SplashCase{"other", 7, "MainMenu"},
                                           SplashCase{"negative", -1, "MainMenu"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Splash, ChoiceIsTakenBeforeTheFirstFrame) {
    Game game;
    ASSERT_TRUE(game.load("Splash"));
    game.frames(2);
    game.store.setInt("RocketLaunched", 1);  // during the wait: no effect
    // Together with the two frames above this passes the four-second wait, so the road taken is
    // the one chosen before the store changed.
    game.seconds(4.1);
    EXPECT_EQ(game.scene(), "ToHelicopter");
}

TEST(Splash, TheWholeFirstRunRoadEndsInTheMainMenuWithDefaults) {
    Game game;
    ASSERT_TRUE(game.load("AssetLoading"));
    // The first scene is entered by hand, since the callback is installed only after it has
    // loaded.
    std::vector<std::string> road{game.scene()};
    game.engine.scenes().onLoaded = [&](const std::string& s) { road.push_back(s); };
    // A generous limit for the whole road. Splash comes twice: the first time RocketLaunched is
    // absent and it leads to ToHelicopter, the second time the key is set and it leads to
    // MainMenu, where the road must stop.
    game.seconds(150);
    const std::vector<std::string> expected = {"AssetLoading", "Download", "Splash", "ToHelicopter",
                                               "RocketLaunch", "Splash", "MainMenu"};
    EXPECT_EQ(road, expected);
    EXPECT_EQ(game.store.getInt("RocketLaunched"), 1);
    EXPECT_EQ(game.store.getInt("HasPlayed"), 1);
}
