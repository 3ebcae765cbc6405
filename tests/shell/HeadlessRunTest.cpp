// The game program itself, run headless the way scene tests and tools run it: the road from the
// first start, what it stores, its dump of the main menu, and quitting from the menu.
#include "support/RunGame.h"

using namespace kz;
using kz::test::GameRun;
using kz::test::TempDir;
using kz::test::runGame;
using kz::test::sceneTime;

// The run names no scene and starts in an empty directory, so the program picks its own road. The
// scene list is compared whole and in order, so an extra, missing or repeated scene fails as well
// as a wrong one.
TEST(HeadlessRun, AFirstStartGoesFromTheAssetStageThroughSplashToTheIntro) {
    TempDir dir;
    GameRun r = runGame(dir, {"--seconds", "12"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<std::string> expected = {"AssetLoading", "Download", "Splash", "ToHelicopter"};
    EXPECT_EQ(r.scenes(), expected);
    // Both times come from the trace. The tolerance of 1.5 / 60 is 0.025 s, a frame and a half at
    // 60 frames a second.
    const double wait = sceneTime(r, "ToHelicopter") - sceneTime(r, "Splash");
    EXPECT_NEAR(wait, 4.0, 1.5 / 60) << "the splash screen shows for 4 s";
    EXPECT_TRUE(r.events("settingsWrite").empty()) << "nothing is written before the main menu";
    EXPECT_NEAR(r.dump["unscaledTime"].get<double>(), 12.0, 1e-6);
    EXPECT_EQ(r.dump["scene"], "ToHelicopter");
    // Each trace line carries its frame and times.
    for (const auto& e : r.trace) ASSERT_TRUE(e.contains("frame") && e.contains("time") && e.contains("unscaledTime"));
}

TEST(HeadlessRun, AfterTheRocketLaunchTheRoadGoesToTheMainMenuAndWritesTheDefaults) {
    TempDir dir;
    // RocketLaunched is the one difference from a first start. It does not appear among the
    // settingsWrite events checked below, so setting it this way leaves the list of the game's own
    // writes undisturbed.
    GameRun r = runGame(dir, {"--seconds", "12", "--set-int", "RocketLaunched=1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<std::string> expected = {"AssetLoading", "Download", "Splash", "MainMenu"};
    EXPECT_EQ(r.scenes(), expected);
    std::vector<std::string> keys;
    for (const auto& w : r.events("settingsWrite")) keys.push_back(w["key"]);
    // The first-run block, then the settings panel's quality and speaker mode, applied and
    // stored each time the menu opens.
    const std::vector<std::string> order = {"HasPlayed",       "MevcutGemi",      "ship1",
                                            "Gemi2",           "Gemi3",           "Mission1Gecildi",
                                            "Mission2Gecildi", "Mission3Gecildi", "Mission4Gecildi",
                                            "Quality",         "Sound"};
    EXPECT_EQ(keys, order);
    EXPECT_EQ(r.dump["settings"]["HasPlayed"]["value"], 1);
    EXPECT_EQ(r.dump["settings"]["RocketLaunched"]["value"], 1);

    // The next start keeps the progress: no first-run block again, only the settings applied.
    GameRun again = runGame(dir, {"--seconds", "6"});
    ASSERT_EQ(again.exitCode, 0) << again.errors;
    // The vector is used again; without clearing it the second run's keys would follow the first
    // run's eleven.
    keys.clear();
    for (const auto& w : again.events("settingsWrite")) keys.push_back(w["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"Quality", "Sound"}));
    EXPECT_EQ(again.dump["scene"], "MainMenu");
}

TEST(HeadlessRun, DumpShowsObjectsComponentsFieldsAndClassValues) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game starts and reads it.
    std::ofstream(dir.path() / "in.json") << R"({"events": [{"at": 0.5, "do": "keyPress", "key": "Escape"}]})";
    GameRun r = runGame(dir, {"--scene", "MainMenu", "--frames", "60", "--input", (dir.path() / "in.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.dump["frame"], 60);
    EXPECT_EQ(r.dump["classValues"]["ApplicationManager"]["pencere"], true);
    // These point into r.dump, so the dump must not change while they are in use. A path that is
    // not found leaves its pointer null, which the assertion after the loop catches before
    // anything is dereferenced.
    const Json* app = nullptr;
    const Json* dialog = nullptr;
    const Json* room = nullptr;
    for (const auto& o : r.dump["objects"]) {
        if (o["path"] == "ApplicationManager") app = &o;
        if (o["path"] == "Canvas/QuitDialog") dialog = &o;
        if (o["path"] == "Canvas/ShowRoom") room = &o;
    }
    ASSERT_TRUE(app && dialog && room);
    EXPECT_EQ((*dialog)["active"], true);
    EXPECT_EQ((*room)["localPosition"], Json::array({0.0, 500.0, 0.0}));
    // Index 0 relies on ApplicationManager being the first component of its object; putting
    // another one before it breaks these checks.
    const Json& fields = (*app)["components"][0]["fields"];
    EXPECT_EQ((*app)["components"][0]["type"], "ApplicationManager");
    EXPECT_EQ(fields["cıkış"], "Canvas/QuitDialog") << "references show as object paths";
    EXPECT_EQ(fields["menuManager"], "MenuManager");
}

TEST(HeadlessRun, TheMainMenusQuitDialogEndsTheProgram) {
    TempDir dir;
    // The first click opens the dialog, and the second, half a second later, presses its Yes
    // button.
    std::ofstream(dir.path() / "in.json") << R"({"events": [
        {"at": 0.5, "do": "click", "object": "Canvas/Menu/MainPanel/QuitButton"},
        {"at": 1.0, "do": "click", "object": "Canvas/QuitDialog/Yes"}]})";
    GameRun r = runGame(dir, {"--scene", "MainMenu", "--seconds", "10", "--input", (dir.path() / "in.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The 10 s given to the run is just an upper bound. Ending before 1.2 s, when the second click
    // comes at 1.0 s, shows that the click ended it.
    EXPECT_LT(r.dump["unscaledTime"].get<double>(), 1.2) << "quit right after the second click";
    EXPECT_EQ(r.dump["classValues"]["ApplicationManager"]["pencere"], true);
}
