// Every scene the game ships loads cleanly with the game's own types.
#include "support/GameFixture.h"

#include "platform/core/Log.h"

using namespace kz;

TEST(ContentScenes, EverySceneFileLoadsWithoutErrorsOrWarnings) {
    test::Game game;
    const auto names = game.library.sceneNames();
    ASSERT_FALSE(names.empty());
    // The loop below only covers scenes the library lists, so one that went missing would
    // otherwise pass unnoticed.
    for (const char* required : {"Splash", "ToHelicopter", "RocketLaunch", "MainMenu", "Mission1", "Mission2",
                                 "Mission3", "Mission4", "Download"})
        EXPECT_TRUE(game.library.exists(required)) << required;
    for (const auto& name : names) {
        // A new capture for each scene, opened before loading, ties each line to its scene and
        // includes those from the load itself.
        log::Capture logged;
        EXPECT_TRUE(game.load(name)) << name;
        game.frames(2);
        for (const auto& l : logged.lines())
            EXPECT_EQ(l.level, LogLevel::Info) << name << ": " << l.text;
    }
}
