// The main menu through the game program, as a player would use it: an input script that tries
// a locked mission, changes the quality and the volume, chooses ship 2 in the hangar and starts
// Mission 1, which then flies ship 2; and in a window, pictures of the menu, the settings panel
// and the hangar in both languages.
#include "localization/LocalizationManager.h"
#include "platform/app/SystemLanguage.h"
#include "platform/render/Texture.h"
#include "support/GameFixture.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

namespace {

const Json* objectAt(const test::GameRun& run, const std::string& path) {
    for (const auto& o : run.dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const Json* componentOf(const Json& object, const std::string& type) {
    for (const auto& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// The meshes drawn under an object of the dump (its own and its descendants').
std::vector<std::string> meshesUnder(const test::GameRun& run, const std::string& root) {
    std::vector<std::string> out;
    for (const auto& o : run.dump["objects"]) {
        const std::string path = o["path"];
        if (path != root && !path.starts_with(root + "/")) continue;
        if (const Json* r = componentOf(o, "MeshRenderer")) out.push_back((*r)["fields"]["mesh"]);
    }
    return out;
}

void writeScript(const std::filesystem::path& file, const std::string& events) {
    std::ofstream(file) << "{\"events\": [" << events << "]}";
}

}  // namespace

TEST(MainMenuRun, APlayerTriesALockedMissionSetsUpAndFliesShipTwoInMissionOne) {
    test::TempDir dir;
    const auto script = dir.path() / "menu.json";
    writeScript(script, R"(
        {"at": 0.5, "do": "click", "object": "Canvas/Menu/MainPanel/Next"},
        {"at": 1.0, "do": "click", "object": "Canvas/Menu/MainPanel/StartButton"},
        {"at": 1.5, "do": "click", "object": "Canvas/Menu/MainPanel/SettingsButton"},
        {"at": 2.2, "do": "click", "object": "Canvas/SettingsMenu/Quality/Quality4"},
        {"at": 2.5, "do": "click", "object": "Canvas/SettingsMenu/MasterVolume"},
        {"at": 3.0, "do": "click", "object": "Canvas/SettingsMenu/Close"},
        {"at": 3.6, "do": "click", "object": "Canvas/Menu/MainPanel/HangarButton"},
        {"at": 4.0, "do": "click", "object": "Canvas/ShowRoom/ShipsContent/List/Ship2"},
        {"at": 4.5, "do": "click", "object": "Canvas/ShowRoom/Information/Select"},
        {"at": 5.0, "do": "click", "object": "Canvas/ShowRoom/Back"},
        {"at": 5.5, "do": "click", "object": "Canvas/Menu/MainPanel/Previous"},
        {"at": 6.0, "do": "click", "object": "Canvas/Menu/MainPanel/StartButton"})");
    // The loading screen shows its interstitial (12 s, holding the game) before Mission 1 opens
    // at about 23 s of the run.
    test::GameRun run = test::runGame(dir, {"--scene", "MainMenu", "--seconds", "24", "--input", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"MainMenu", "Mission1"}));

    // The locked Mission 2 was refused: the lock sound, and "CurrentMission" only ever written by
    // the start of Mission 1.
    bool lockSound = false;
    for (const auto& s : run.events("sound"))
        lockSound = lockSound || (s["object"] == "LockedSound" && s["time"].get<double>() < 1.5);
    EXPECT_TRUE(lockSound);
    std::vector<int> currentMission;
    for (const auto& w : run.events("settingsWrite"))
        if (w["key"] == "CurrentMission") currentMission.push_back(w["value"]);
    EXPECT_EQ(currentMission, std::vector<int>{1});

    const Json& settings = run.dump["settings"];
    EXPECT_EQ(settings["Quality"]["value"], 4);
    EXPECT_NEAR(settings["MasterVolume"]["value"].get<double>(), 0.5, 0.02);
    EXPECT_EQ(settings["CurrentShip"]["value"], 2);

    // Mission 1 flies ship 2: the player ship carries ship 2's hull.
    std::string player;
    for (const auto& o : run.dump["objects"])
        if (o["tag"] == "Player" && o["scene"] == "Mission1" && o["path"].get<std::string>().find('/') == std::string::npos)
            player = o["path"];
    ASSERT_FALSE(player.empty()) << "no player ship in Mission 1";
    const auto meshes = meshesUnder(run, player);
    EXPECT_NE(std::find(meshes.begin(), meshes.end(), "meshes/ship2.obj"), meshes.end()) << player;
    EXPECT_EQ(std::find(meshes.begin(), meshes.end(), "meshes/ship1.obj"), meshes.end()) << player;
}

TEST(MainMenuRun, ChoicesAreRememberedAfterARestart) {
    test::TempDir dir;
    const auto script = dir.path() / "set.json";
    writeScript(script, R"(
        {"at": 0.5, "do": "click", "object": "Canvas/Menu/MainPanel/SettingsButton"},
        {"at": 1.2, "do": "click", "object": "Canvas/SettingsMenu/Quality/Quality0"},
        {"at": 1.4, "do": "click", "object": "Canvas/SettingsMenu/Sound/Sound1"},
        {"at": 1.6, "do": "click", "object": "Canvas/SettingsMenu/InvertVertical"},
        {"at": 1.8, "do": "click", "object": "Canvas/SettingsMenu/Steering/Steer1"})");
    ASSERT_EQ(test::runGame(dir, {"--scene", "MainMenu", "--seconds", "2.5", "--input", script.string()}).exitCode, 0);
    test::GameRun again = test::runGame(dir, {"--scene", "MainMenu", "--seconds", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.errors;
    struct Shown {
        const char* path;
        bool on;
    };
    for (const Shown& s : {Shown{"Canvas/SettingsMenu/Quality/Quality0", true}, Shown{"Canvas/SettingsMenu/Quality/Quality2", false},
                           Shown{"Canvas/SettingsMenu/Sound/Sound1", true}, Shown{"Canvas/SettingsMenu/InvertVertical", true},
                           Shown{"Canvas/SettingsMenu/Steering/Steer1", true}, Shown{"Canvas/SettingsMenu/Steering/Steer0", false}}) {
        const Json* o = objectAt(again, s.path);
        ASSERT_TRUE(o) << s.path;
        EXPECT_EQ((*componentOf(*o, "Toggle"))["fields"]["isOn"], s.on) << s.path;
    }
}

namespace {

struct Shot {
    std::shared_ptr<Texture> png;
    // The share of pixels of a kind in a part of the picture (fractions of its size, y from the top).
    template <typename F>
    double share(double x0, double y0, double x1, double y1, F&& kind) const {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(y0 * png->height()); y < static_cast<int>(y1 * png->height()); ++y)
            for (int x = static_cast<int>(x0 * png->width()); x < static_cast<int>(x1 * png->width()); ++x) {
                ++all;
                hits += kind(png->pixel(x, png->height() - 1 - y));
            }
        return all ? static_cast<double>(hits) / all : 0;
    }
};

bool blue(const Color& c) { return c.b > 0.6f && c.b > c.r + 0.35f; }
bool gold(const Color& c) { return c.r > 0.75f && c.g > 0.6f && c.b < 0.55f; }
bool navy(const Color& c) { return c.b > c.r + 0.04f && c.b > 0.1f && c.r < 0.2f && c.g < 0.25f; }
bool white(const Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
bool shipHull(const Color& c) { return c.r > 0.35f && c.g > 0.38f && c.b > 0.4f && std::abs(c.r - c.b) < 0.25f; }

class MainMenuWindow : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(MainMenuWindow, TheMenuTheSettingsAndTheHangarShowTheirWidgetsAndTexts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string lang = GetParam();
    test::TempDir dir;
    const auto script = dir.path() / "look.json";
    writeScript(script, R"(
        {"at": 0.6, "do": "click", "object": "Canvas/Menu/MainPanel/SettingsButton"},
        {"at": 1.6, "do": "click", "object": "Canvas/SettingsMenu/Close"},
        {"at": 2.2, "do": "click", "object": "Canvas/Menu/MainPanel/HangarButton"})");
    const auto shot = dir.path() / "menu.png";
    test::GameRun run = test::runGame(dir, {"--scene", "MainMenu", "--lang", lang, "--size", "640x360", "--dt", "0.1",
                                            "--seconds", "3.0", "--input", script.string(), "--screenshot", shot.string(),
                                            "--at", "0.5,1.4,2.9"},
                                      /*headless=*/false);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string error;
    const Shot menu{Texture::loadFile(dir.path() / "menu-1.png", error)}, settings{Texture::loadFile(dir.path() / "menu-2.png", error)},
        hangar{Texture::loadFile(dir.path() / "menu-3.png", error)};
    ASSERT_TRUE(menu.png && settings.png && hangar.png) << error;

    // The menu: the gold title, the mission card with its pictures, the blue start button at the
    // lower right and the row of slate buttons beside it.
    EXPECT_GT(menu.share(0.35, 0.02, 0.65, 0.14, gold), 0.08) << "the title";
    EXPECT_GT(menu.share(0.2, 0.15, 0.8, 0.75, navy), 0.1) << "the mission card";
    EXPECT_GT(menu.share(0.72, 0.83, 0.86, 0.9, blue), 0.5) << "the start button";
    // The settings window over a veiled menu: its body, the chosen chips in blue, the white knobs.
    EXPECT_GT(settings.share(0.1, 0.12, 0.9, 0.88, navy), 0.45) << "the settings window";
    EXPECT_GT(settings.share(0.36, 0.23, 0.47, 0.29, blue), 0.5) << "the chosen quality, Medium";
    EXPECT_GT(settings.share(0.1, 0.1, 0.9, 0.9, white), 0.004) << "slider knobs and labels";
    EXPECT_LT(settings.share(0.35, 0.83, 0.86, 0.9, blue), 0.2) << "the start button is veiled";
    // The hangar: the first ship on the turntable between its list and the information panel.
    EXPECT_GT(hangar.share(0.3, 0.3, 0.62, 0.6, shipHull), 0.03) << "the ship";
    EXPECT_GT(hangar.share(0.68, 0.22, 0.9, 0.7, navy), 0.5) << "the information panel";
    EXPECT_GT(hangar.share(0.7, 0.62, 0.88, 0.68, blue), 0.4) << "the select button";

    // The texts are the language's.
    app::setSystemLanguageOverride(lang);
    test::Game tables;
    ASSERT_TRUE(tables.load("MainMenu"));
    app::setSystemLanguageOverride("");
    const LocalizationInstance& tr = LocalizationManager::instance;
    struct Label {
        const char* path;
        const char* type;
        std::string expected;
    };
    for (const Label& l : {Label{"Canvas/Menu/MainPanel/MissionCard/MissionName", "RichText", tr.GetText("Mission1")},
                           Label{"Canvas/Menu/MainPanel/StartButton/Label", "Text", tr.GetText("btn_start")},
                           Label{"Canvas/SettingsMenu/Title", "Text", tr.GetText("menu_settings")},
                           Label{"Canvas/SettingsMenu/SensitivityLabel", "Text", tr.GetText("controls_sensitivity")},
                           Label{"Canvas/ShowRoom/Information/Name", "RichText", tr.GetText("ship1_name")},
                           Label{"Canvas/ShowRoom/Information/Select/Label", "RichText", tr.GetText("use")},
                           Label{"Canvas/ShowRoom/Skills/Name1", "RichText", tr.GetText("ship1_sn1")}}) {
        const Json* o = objectAt(run, l.path);
        ASSERT_TRUE(o) << l.path;
        const Json* label = componentOf(*o, l.type);
        ASSERT_TRUE(label) << l.path;
        EXPECT_EQ((*label)["fields"]["text"], l.expected) << l.path;
        EXPECT_NE(l.expected, "Undefined") << l.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MainMenuWindow, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });
