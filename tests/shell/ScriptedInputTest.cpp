// An input script driving the game: keys in their frames, an axis, a field re-pointed and an
// operation called by name, on the main menu.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"
#include "shell/ApplicationManager.h"
#include "shell/SceneLoader.h"
#include "support/GameFixture.h"

using namespace kz;

// Feeds one script through the game's input and checks it in two stages, first on the main menu
// and then after the scripted change of scene. Events are timed either by seconds or by frame
// number, and both kinds must land in the right frame.
TEST(InputScript, FiresEventsInTheirFrameAndDrivesTheGame) {
    test::Game game;
    ASSERT_TRUE(game.load("MainMenu"));
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("in.json", R"({"events": [
        {"at": 0.5, "do": "keyPress", "key": "Escape"},
        {"frame": 40, "do": "keyDown", "key": "W"},
        {"frame": 41, "do": "axis", "axis": "Roll", "value": 0.5},
        {"frame": 42, "do": "set", "object": "ApplicationManager", "component": "ApplicationManager",
         "field": "cıkış", "value": "Canvas/SettingsMenu"},
        {"at": 1.0, "do": "call", "object": "ApplicationManager", "component": "SceneLoader", "operation": "Mission2"}
    ]})", error)) << error;
    // A failure is latched, since apply() runs again in every later frame and could succeed there.
    bool failed = false;
    std::vector<long long> escapeDown, wHeld;
    // The source applies the script and reads the keys right after it, so the recorded frame
    // numbers are those in which the events took effect.
    game.input.addSource([&] {
        auto& t = game.engine.time();
        if (!script.apply(t.time, t.frameCount, game.engine.world(), error)) failed = true;
        if (Input::getKeyDown(Key::Escape)) escapeDown.push_back(t.frameCount);
        if (Input::getKey(Key::W)) wHeld.push_back(t.frameCount);
    });
    // Covers the events up to frame 42 but stops short of the call at 1.0 s, frame 60, so the main
    // menu is still there to be checked.
    game.frames(45);
    EXPECT_FALSE(failed) << error;
    EXPECT_EQ(escapeDown, (std::vector<long long>{30})) << "0.5 s at 60 fps is frame 30, pressed for one frame";
    ASSERT_FALSE(wHeld.empty());
    EXPECT_EQ(wHeld.front(), 40);
    EXPECT_FLOAT_EQ(Input::getAxis("Roll"), 0.5f);
    EXPECT_TRUE(game.find("Canvas/QuitDialog")->activeSelf()) << "the scripted Escape opened the quit dialog";
    auto* app = game.find("ApplicationManager")->getComponent<ApplicationManager>();
    ASSERT_NE(app->cıkış.get(), nullptr);
    EXPECT_EQ(app->cıkış->name(), "SettingsMenu") << "the scripted set re-pointed the field";
    // A static field, so it does not go away with the scene and is cleared by hand.
    ApplicationManager::pencere = false;
    // Brings the total to 65 frames, past frame 60 and the end of the frame in which Mission2
    // loads.
    game.frames(20);
    EXPECT_FALSE(failed) << error;
    EXPECT_EQ(game.scene(), "Mission2");
    EXPECT_TRUE(script.finished());
    // W is never released by the script and Roll still stands at 0.5; this input state is shared
    // and would reach the next test.
    Input::reset();
}
