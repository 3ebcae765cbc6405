// Scene loader buttons: each loads its scene at the end of the frame and sets time scale 1.
#include "platform/core/Log.h"
#include "platform/core/Messages.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "shell/SceneLoader.h"
#include "support/GameFixture.h"

using namespace kz;
using kz::test::Game;

namespace {
// Finds the loader of the scene now active. ASSERT cannot be used in a function that returns a
// value, hence EXPECT; the scene must hold a loader. Call it again after a load, since the old
// scene's objects go away.
SceneLoader& loaderIn(Game& game) {
    auto* l = game.engine.world().findObjectOfType<SceneLoader>();
    EXPECT_NE(l, nullptr);
    return *l;
}
}  // namespace

// One row: the operation called by name, the scene it is called in, and the scene expected one
// frame later.
struct LoaderCase {
    const char* operation;
    const char* from;
    const char* to;
};

class SceneLoaderOps : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(SceneLoaderOps, LoadsItsSceneAndRestoresTimeScale) {
    const LoaderCase& c = GetParam();
    Game game;
    ASSERT_TRUE(game.load(c.from));
    game.frames(1);
    // Without this the scale would already be 1 and the check below would pass whatever the
    // operation did.
    Time::setTimeScale(0);  // a paused mission
    std::string error;
    ASSERT_TRUE(callOperation(loaderIn(game), c.operation, {}, error)) << error;
    // The scale is back as soon as the operation returns, while the old scene is still active.
    EXPECT_EQ(game.engine.time().timeScale, 1.f);
    EXPECT_EQ(game.scene(), c.from) << "loads wait for the end of the frame";
    game.frames(1);
    EXPECT_EQ(game.scene(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    All, SceneLoaderOps,
    ::testing::Values(LoaderCase{"Mission1", "MainMenu", "Mission1"}, LoaderCase{"Mission2", "MainMenu", "Mission2"},
                      // A direct load skips the progress check: Mission 3 opens with nothing passed.
                      LoaderCase{"Mission3", "MainMenu", "Mission3"}, LoaderCase{"Mission4", "Mission1", "Mission4"},
                      LoaderCase{"MainSc", "Mission2", "MainMenu"}, LoaderCase{"RocketLaunch", "ToHelicopter", "RocketLaunch"},
                      LoaderCase{"RestartMission", "Mission3", "Mission3"},
                      // Restart reloads whatever scene is active, also outside the missions.
                      LoaderCase{"RestartMission", "MainMenu", "MainMenu"},
                      LoaderCase{"SkipRocketLaunch", "RocketLaunch", "Splash"}),
    [](const auto& info) { return std::string(info.param.operation) + "_from_" + info.param.from; });

TEST(SceneLoader, RestartMakesTheSceneAnew) {
    Game game;
    ASSERT_TRUE(game.load("Mission1"));
    game.frames(1);
    GameObject* before = game.find("SceneLoader");
    // The scene's name is Mission1 before and after, so it cannot show a reload. The Ref can: it
    // turns false once its object is destroyed, where the raw pointer would tell nothing.
    Ref<GameObject> old(before);
    loaderIn(game).RestartMission();
    game.frames(1);
    EXPECT_FALSE(old) << "the old scene's objects are gone";
    EXPECT_NE(game.find("SceneLoader"), nullptr);
}

TEST(SceneLoader, SkipRocketLaunchRemembersTheIntroWasSeen) {
    Game game;
    ASSERT_TRUE(game.load("RocketLaunch"));
    game.frames(1);
    loaderIn(game).SkipRocketLaunch();
    // Stored during the call itself, before the frame that loads Splash. Splash reads the key when
    // it starts, so it goes on to MainMenu rather than to ToHelicopter.
    EXPECT_EQ(game.store.getInt("RocketLaunched"), 1);
    game.frames(1);
    EXPECT_EQ(game.scene(), "Splash");
    // Just over the four seconds that the splash screen waits.
    game.seconds(4.2);
    EXPECT_EQ(game.scene(), "MainMenu");
}

TEST(SceneLoader, ResumeMissionWithoutAPauseManagerDoesNothing) {
    Game game;
    ASSERT_TRUE(game.load("Mission1"));
    game.frames(1);
    log::Capture logged;
    loaderIn(game).ResumeMission();
    // Gives a load asked for by mistake the frame end it needs to show up in the scene name.
    game.frames(1);
    EXPECT_EQ(game.scene(), "Mission1");
    EXPECT_FALSE(logged.contains(LogLevel::Error, ""));
}
