// The real scenes' windows own the screen: while the briefing, the pause, result or game-over
// window or the quit dialog is up, the pointer and the flight HUD are hidden and only the
// window takes the pointer; in flight they are back.
#include "combat/PlayerHealth.h"
#include "missions/CountDown.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/UiSystem.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

#include <functional>

using namespace kz;
using kz::test::Game;

namespace {

// Stands for the pointer and the markers: counts the overlay drawing it is given.
struct OverlayProbe : Component {
    // Counts from the moment the probe is added; tests compare two readings rather than use the
    // total.
    int draws = 0;
    void onOverlayDraw() override { ++draws; }
};
KZ_REGISTER_COMPONENT(OverlayProbe);

// Named apart from the list because the briefing case checks this part alone.
constexpr const char* kSpeed = "Ship1(Clone)/ShipHud/HizAlani/HizPanel/HizText";
const std::vector<std::string> kMissionHud = {kSpeed, "MissionCanvas/Sure", "MissionCanvas/Gizlenecekler/Score",
                                              "MissionCanvas/Gizlenecekler/DunyaCan",
                                              "Ship1(Clone)/GemiCanvas/FireButton"};

// Steps until the game's time reaches t. The 1e-9 absorbs rounding in the summed frame times: at
// 4.9999999999 for a t of 5 it stops instead of running one frame too many. The cap of 1800
// frames, 30 seconds at 60 fps, ends the loop if time stands still.
void untilTime(Game& g, double t) {
    for (int f = 0; f < 60 * 30 && g.engine.time().time + 1e-9 < t; ++f) g.frames(1);
}
// Steps until something sets the time scale to 0, for at most 600 frames. It returns either way
// without reporting a timeout, so the caller's window checks have to notice one.
void untilFrozen(Game& g) {
    for (int f = 0; f < 60 * 10 && Time::timeScale() != 0; ++f) g.frames(1);
}

// One window: the scene to load, how to bring the window up from there, and what must give way to
// it.
struct OverlayCase {
    const char* name;
    const char* scene;
    const char* camera;  // where the pointer draws from
    std::function<void(Game&)> bringUp;
    const char* window;
    std::vector<std::string> hud;  // hidden while the window is up
    const char* behind;             // a button behind the window that must not take the pointer
};

class OverlayOwnsTheScreen : public ::testing::TestWithParam<OverlayCase> {};

}  // namespace

TEST_P(OverlayOwnsTheScreen, PointerAndHudAreHiddenWhileItIsUp) {
    const OverlayCase& c = GetParam();
    Game game;
    ASSERT_TRUE(game.load(c.scene));
    game.frames(1);
    GameObject* camera = game.find(c.camera);
    ASSERT_NE(camera, nullptr) << c.camera;
    // Added to the camera the pointer draws from, and before the window comes up, so the probe is
    // handed the same overlay drawing as the pointer.
    auto* probe = camera->addComponent<OverlayProbe>();
    c.bringUp(game);
    game.frames(1);

    UiSystem& ui = *UiSystem::current();
    GameObject* window = game.find(c.window);
    ASSERT_NE(window, nullptr) << c.window;
    ASSERT_NE(window->getComponent<ScreenWindow>(), nullptr) << c.window << " is not marked as a window";
    // Asks the window itself first and then the UI system, which must have noticed it and still
    // show it while hiding the rest.
    EXPECT_TRUE(window->getComponent<ScreenWindow>()->isUp());
    EXPECT_TRUE(ui.windowUp());
    EXPECT_TRUE(ui.shows(*window));
    // The part must exist before its hiding means anything, so a path that no longer matches the
    // scene fails instead of passing unnoticed.
    for (const std::string& path : c.hud) {
        GameObject* part = game.find(path);
        ASSERT_NE(part, nullptr) << path;
        EXPECT_FALSE(ui.shows(*part)) << path << " shows over " << c.window;
    }
    // Draws made while the window was being brought up are allowed; from here on two more frames
    // must add none.
    const int draws = probe->draws;
    game.frames(2);
    EXPECT_EQ(probe->draws, draws) << "the pointer is drawn over " << c.window;
    if (c.behind[0]) {
        GameObject* behind = game.find(c.behind);
        ASSERT_NE(behind, nullptr) << c.behind;
        std::string error;
        // The click is refused and returns false because the window is in front, although the
        // button itself exists. Cases that name no button skip this.
        EXPECT_FALSE(ui.click(*behind, error)) << c.behind << " takes the pointer under " << c.window;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OverlayOwnsTheScreen,
    ::testing::Values(
        OverlayCase{"briefing", "Mission1", "EarthCamera", [](Game& g) { untilTime(g, 5); }, "MissionCanvas/Briefing",
                    {kSpeed}, ""},
        OverlayCase{"pause", "Mission1", "EarthCamera",
                    [](Game& g) {
                        // At 5 seconds the briefing is up; by 11 it has gone and the mission is in
                        // flight, so Escape pauses.
                        untilTime(g, 11);
                        g.press(Key::Escape);
                    },
                    "MissionCanvas/PauseWindow", kMissionHud, "MissionCanvas/Gizlenecekler/PauseButton"},
        OverlayCase{"result", "Mission1", "EarthCamera",
                    [](Game& g) {
                        untilTime(g, 11);
                        // Cuts the countdown to half a second instead of playing the mission
                        // through; the result sequence then freezes time.
                        g.find("MissionCanvas/Sure")->getComponent<CountDown>()->timeLeft = 0.5f;
                        untilFrozen(g);
                    },
                    "MissionCanvas/BolumBasarili", kMissionHud, ""},
        OverlayCase{"game over", "Mission1", "EarthCamera",
                    [](Game& g) {
                        untilTime(g, 11);
                        // One blow large enough to end the mission, after which the game-over
                        // sequence freezes time.
                        g.find("Dunya")->getComponent<PlayerHealth>()->ChangeHealth2(10000);
                        untilFrozen(g);
                    },
                    "MissionCanvas/GameOverPanel", kMissionHud, ""},
        OverlayCase{"quit dialog", "MainMenu", "Main Camera", [](Game& g) { g.press(Key::Escape); },
                    "Canvas/QuitDialog", {}, "Canvas/Menu/MainPanel/StartButton"}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST(OverlayOwnsTheScreen, InFlightThePointerAndTheHudAreBack) {
    Game game;
    ASSERT_TRUE(game.load("Mission1"));
    game.frames(1);
    auto* probe = game.find("EarthCamera")->addComponent<OverlayProbe>();
    // Past the briefing, so that only the pause below can hide anything.
    untilTime(game, 11);
    game.press(Key::Escape);
    game.press(Key::Escape);  // paused and resumed
    game.frames(1);
    UiSystem& ui = *UiSystem::current();
    EXPECT_FALSE(ui.windowUp());
    // The same list that the pause, result and game-over cases expect to be hidden, so each of
    // those parts is shown to come back.
    for (const std::string& path : kMissionHud) EXPECT_TRUE(ui.shows(*game.find(path))) << path;
    const int draws = probe->draws;
    game.frames(2);
    // One overlay draw for each frame: exactly two more, neither missing nor doubled.
    EXPECT_EQ(probe->draws, draws + 2);
}
