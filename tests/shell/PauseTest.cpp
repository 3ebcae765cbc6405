// The mission pause: the back key pauses and resumes (music, time, window, HUD), is ignored behind
// the result and failed windows, and agrees with the pause window's resume control; the music's
// volume survives every order of pausing and resuming.
#include "combat/MissionKit.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

using namespace kz;
using kz::test::dumped;
using kz::test::KitParts;
using kz::test::MissionKit;

namespace {

// Fixture that builds a mission kit, steps it one frame and then lets a test press keys or call
// the pause manager. The state is judged in two independent ways: paused() looks at the clock and
// the window, flag() at the manager's own field. Derived fixtures pass KitParts to leave a part
// out, and music is null when the kit has none.
class Pause : public ::testing::Test {
protected:
    explicit Pause(KitParts parts = {}) : kit(parts) {
        pm = &kit.pauseManager();
        music = kit.music ? kit.music->getComponent<AudioSource>() : nullptr;
        kit.game.frames(1);
    }

    // Both halves are needed, because time also stands still behind the result and failed windows.
    // The window is never deactivated here: it counts as up at local position zero and as away at
    // kHidden. A false result only proves that one of the halves does not hold.
    bool paused() const {
        return kit.game.engine.time().timeScale == 0 && kit.pause->transform().localPosition() == Vec3(0);
    }
    // Reads the field from the component's dump, so it is found by its name as text and must be
    // dumped as a bool.
    bool flag() const { return dumped(*pm, "pencere").get<bool>(); }
    // Presses the real button, so the call bound to it in the window is tested too, not just
    // ResumeGame().
    void clickResume() { kit.pause->transform().find("Resume")->gameObject().getComponent<Button>()->press(); }

    MissionKit kit;
    PauseManager* pm = nullptr;
    AudioSource* music = nullptr;
};

}  // namespace

TEST_F(Pause, BackPressedTwicePausesThenResumes) {
    // Taken before the pause, which mutes the source. The volume must start above 0, or the later
    // checks for 0 and for the restored value would prove nothing.
    const float volume = music->volume;
    ASSERT_GT(volume, 0);
    EXPECT_EQ(kit.pause->transform().localPosition(), PauseManager::kHidden) << "the window rests out of sight";
    kit.game.press(Key::Escape);
    EXPECT_TRUE(paused());
    EXPECT_EQ(music->volume, 0);
    EXPECT_FALSE(kit.hud->activeSelf());
    EXPECT_TRUE(flag());

    kit.game.press(Key::Escape);
    EXPECT_EQ(kit.game.engine.time().timeScale, 1);
    EXPECT_EQ(kit.pause->transform().localPosition(), PauseManager::kHidden);
    EXPECT_EQ(music->volume, volume);
    EXPECT_TRUE(kit.hud->activeSelf());
    EXPECT_FALSE(flag());
}

// The parameter picks the window that is up: true for the result window, false for the failed one.
class PauseBehindAWindow : public Pause, public ::testing::WithParamInterface<bool> {};

TEST_P(PauseBehindAWindow, TheBackKeyDoesNothing) {
    GameObject* window = GetParam() ? kit.result : kit.failed;
    // Position zero alone makes the window count as up; no victory or defeat is played out.
    window->transform().setLocalPosition(Vec3(0));
    Time::setTimeScale(0);  // as the victory or the game-over sequence leaves it
    // The number of presses is odd on purpose: a key that still toggled would pause, resume and
    // pause again, and so end in a state the checks below reject. Two presses would cancel out.
    kit.game.press(Key::Escape);
    kit.game.press(Key::Escape);
    kit.game.press(Key::Escape);
    EXPECT_EQ(kit.pause->transform().localPosition(), PauseManager::kHidden);
    EXPECT_EQ(kit.game.engine.time().timeScale, 0) << "the game stays frozen behind the window";
    EXPECT_FALSE(flag());
    EXPECT_GT(music->volume, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, PauseBehindAWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Success" : "Failed"; });

TEST_F(Pause, ResumingThroughTheWindowLeavesTheBackKeyReadyToPause) {
    kit.game.press(Key::Escape);
    ASSERT_TRUE(paused());
    clickResume();
    EXPECT_FALSE(paused());
    // The button has to clear the same flag that the key uses, otherwise the two would disagree
    // about what the next back press means.
    EXPECT_FALSE(flag());
    kit.game.press(Key::Escape);
    EXPECT_TRUE(paused()) << "the next back press pauses again";
}

TEST_F(Pause, APauseFromAControlIsResumedByOneBackPress) {
    const float volume = music->volume;
    pm->PauseGame();  // the HUD's pause button
    kit.game.frames(1);
    kit.game.press(Key::Escape);
    EXPECT_FALSE(paused()) << "one back press resumes, whichever way the game was paused";
    EXPECT_EQ(music->volume, volume);
    EXPECT_TRUE(kit.hud->activeSelf());
    kit.game.press(Key::Escape);
    EXPECT_TRUE(paused()) << "and the next one pauses again";
}

TEST_F(Pause, AResumeWithoutAPauseLeavesTheMusicAlone) {
    const float volume = music->volume;
    // No pause has stored a volume yet, so a resume that restored one regardless would overwrite
    // the scene's own value.
    pm->ResumeGame();
    EXPECT_EQ(music->volume, volume);
    EXPECT_EQ(kit.game.engine.time().timeScale, 1);
}

TEST_F(Pause, TheVolumeRestoredIsTheOneOfTheLastPause) {
    kit.game.press(Key::Escape);
    kit.game.press(Key::Escape);
    // The first pause stored the original volume. The second must store 0.25 afresh; keeping the
    // first value would bring the old volume back at the end.
    music->volume = 0.25f;  // the settings changed it in between
    kit.game.press(Key::Escape);
    kit.game.press(Key::Escape);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
}

class PauseWithoutHud : public Pause {
protected:
    PauseWithoutHud() : Pause(KitParts{.gemiCanvas = false}) {}
};

TEST_F(PauseWithoutHud, PausesAndResumesWithoutTouchingAHud) {
    // Capturing starts after the fixture has built its kit, so only what the two key presses log
    // is examined.
    log::Capture logged;
    kit.game.press(Key::Escape);
    EXPECT_TRUE(paused());
    kit.game.press(Key::Escape);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(logged.contains(LogLevel::Error, ""));
    EXPECT_FALSE(logged.contains(LogLevel::Warning, ""));
}

// The music member is null in this fixture, so its tests must judge the pause by the clock and the
// window alone.
class PauseWithoutMusic : public Pause {
protected:
    PauseWithoutMusic() : Pause(KitParts{.music = false}) {}
};

TEST_F(PauseWithoutMusic, StillStopsAndRestartsTheGame) {
    kit.game.press(Key::Escape);
    EXPECT_TRUE(paused());
    clickResume();
    EXPECT_FALSE(paused());
}

// The window losing focus (or being minimized) pauses a mission as a phone app sent to the
// background does, and it stays paused until the player resumes.
TEST_F(Pause, LosingFocusPausesUntilThePlayerResumes) {
    // The focus is set on the Application class, not on this kit, so each test that takes it away
    // also gives it back for the tests that follow.
    Application::setFocused(false);
    kit.game.frames(1);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(flag());
    EXPECT_FALSE(kit.hud->activeSelf());
    Application::setFocused(true);
    kit.game.frames(30);
    EXPECT_TRUE(paused()) << "coming back does not resume by itself";
    kit.game.press(Key::Escape);
    EXPECT_FALSE(paused()) << "one back press resumes";

    // A short loss between two frames is still seen.
    Application::setFocused(false);
    // No frame runs between the two calls. Reading only the current focus in the next frame would
    // find it true, so the loss itself has to be remembered until then.
    Application::setFocused(true);
    kit.game.frames(1);
    EXPECT_TRUE(paused());
    clickResume();
    EXPECT_FALSE(paused());
}

TEST_P(PauseBehindAWindow, LosingFocusLeavesItAlone) {
    GameObject* window = GetParam() ? kit.result : kit.failed;
    window->transform().setLocalPosition(Vec3(0));
    Application::setFocused(false);
    // This frame runs while the focus is away, which gives an automatic pause its chance to
    // happen. The time scale was not set to 0 first, so the window's position is the only sign
    // that the mission is over.
    kit.game.frames(1);
    Application::setFocused(true);
    EXPECT_EQ(kit.pause->transform().localPosition(), PauseManager::kHidden);
    EXPECT_FALSE(flag());
}

TEST(AutoPause, OutsideAMissionLosingFocusPausesNothing) {
    test::Game game;
    ASSERT_TRUE(game.load("MainMenu"));
    game.frames(2);
    Application::setFocused(false);
    // Frames run without focus, so a pause that did not ask for a mission would have stopped the
    // clock by now.
    game.frames(2);
    Application::setFocused(true);
    EXPECT_EQ(game.engine.time().timeScale, 1);
}
