// Scripted input: parsing, timing and what each event does.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"
#include "shell/ApplicationManager.h"
#include "shell/SceneLoader.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

using namespace kz;

class InputScriptErrors : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(InputScriptErrors, NameTheLineAndTheFault) {
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.parse("in.json", GetParam().first, error));
    EXPECT_NE(error.find(GetParam().second), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(std::pair{"[]", "an input script is"}, std::pair{"{\"events\": [1,]}", "trailing comma"},
                      std::pair{"{\"events\": [\n{\"do\": \"keyDown\", \"key\": \"W\"}]}", "in.json:2: event 0: an event needs \"at\""},
                      std::pair{"{\"events\": [{\"at\": -1, \"do\": \"keyDown\", \"key\": \"W\"}]}", "\"at\" is a game time"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"jump\"}]}", "unknown event \"jump\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"keyDown\", \"key\": \"Hyper\"}]}", "must name a key"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"axis\", \"axis\": \"Roll\"}]}", "needs \"axis\" and"},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"pointerDown\", \"x\": 1}]}", "needs \"x\" and \"y\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"call\", \"object\": \"A\"}]}", "needs \"object\", \"component\""},
                      std::pair{"{\"events\": [{\"at\": 1, \"do\": \"set\", \"object\": \"A\", \"component\": \"B\", \"field\": \"c\"}]}",
                                "\"value\""}),
    [](const auto& info) { return kz::test::caseName(info.param.second, info.index); });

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
    bool failed = false;
    std::vector<long long> escapeDown, wHeld;
    game.input.addSource([&] {
        auto& t = game.engine.time();
        if (!script.apply(t.time, t.frameCount, game.engine.world(), error)) failed = true;
        if (Input::getKeyDown(Key::Escape)) escapeDown.push_back(t.frameCount);
        if (Input::getKey(Key::W)) wHeld.push_back(t.frameCount);
    });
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
    ApplicationManager::pencere = false;
    game.frames(20);
    EXPECT_FALSE(failed) << error;
    EXPECT_EQ(game.scene(), "Mission2");
    EXPECT_TRUE(script.finished());
    Input::reset();
}

TEST(InputScript, AnEventThatCannotApplyStopsWithItsLine) {
    test::Game game;
    ASSERT_TRUE(game.load("Splash"));
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("in.json", "{\"events\": [\n\n{\"frame\": 2, \"do\": \"call\", \"object\": \"Ghost\", "
                                        "\"component\": \"SceneLoader\", \"operation\": \"MainSc\"}]}",
                             error));
    EXPECT_TRUE(script.apply(0.0, 1, game.engine.world(), error));
    EXPECT_FALSE(script.apply(0.03, 2, game.engine.world(), error));
    EXPECT_NE(error.find("in.json:3: call at frame 2: no object \"Ghost\""), std::string::npos) << error;
}
