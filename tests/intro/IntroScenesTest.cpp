// The intro scenes as they ship, played headless: the first-run road through the program, the
// skip button in both scenes, the helicopter reaching its pad, and the launch clock and
// read-outs of the real launch.
#include "IntroFixture.h"
#include "intro/Launcher.h"
#include "intro/RotateAroundAxis.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "intro/TransporterHeli.h"
#include "localization/LocalizationManager.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/runner/InputScript.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "support/RunGame.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace kz;

namespace {

// Gives the time of the first logged call of the operation, or -1 if it was never called. The
// callers assert a positive time before they subtract, so a missing call can't slip into a
// difference.
double callTime(const test::GameRun& r, const std::string& operation) {
    for (const auto& e : r.events("call"))
        if (e["operation"] == operation) return e["time"].get<double>();
    return -1;
}

}  // namespace

// The parameter is the language code: it goes to the program as --lang and is also the folder name
// in the expected voice paths.
class IntroRoad : public ::testing::TestWithParam<const char*> {};

TEST_P(IntroRoad, AFirstRunGoesThroughTheIntroToTheMainMenu) {
    test::TempDir dir;
    const std::string lang = GetParam();
    // The 150 s have to hold both splash screens, the helicopter scenes, the 61 s from the site
    // view to liftoff and the 10 s after it, with enough left over to see the main menu.
    const test::GameRun r = test::runGame(dir, {"--scene", "Splash", "--lang", lang, "--seconds", "150"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<std::string> road = {"Splash", "ToHelicopter", "RocketLaunch", "Splash", "MainMenu"};
    // The whole list is compared, so an extra or repeated scene load fails too.
    EXPECT_EQ(r.scenes(), road);

    // "RocketLaunched" is written once, with 1, as the second splash screen is loaded, 10 s after
    // the rocket lifted off (and that 1 s after the clock passed zero).
    std::vector<Json> writes;
    for (const auto& w : r.events("settingsWrite"))
        if (w["key"] == "RocketLaunched") writes.push_back(w);
    // This stops the test on a wrong count, because writes[0] is read from here on.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["value"], 1);
    double secondSplash = -1;
    int splashes = 0;
    // The counter goes up only on Splash events, as && skips it for other scenes. The time is
    // taken at the second one; secondSplash stays -1 if there is none.
    for (const auto& e : r.events("sceneLoaded"))
        if (e["scene"] == "Splash" && ++splashes == 2) secondSplash = e["time"].get<double>();
    const double liftOff = callTime(r, "StartUpLauncher"), view = callTime(r, "LauncherView");
    ASSERT_GT(liftOff, 0);
    ASSERT_GT(view, 0);
    // The tolerance is far below a frame, so the write and the scene load must carry the same
    // time.
    EXPECT_NEAR(writes[0]["time"].get<double>(), secondSplash, 1e-6);
    EXPECT_NEAR(secondSplash - liftOff, 10, 0.05) << "the intro ends 10 s after liftoff";
    EXPECT_NEAR(liftOff - view, 61, 0.05) << "liftoff 1 s after the 60 s count, which starts with the site view";
    // Only the lower bound is checked: a splash screen cut short fails here, a longer one does
    // not.
    EXPECT_GT(sceneTime(r, "MainMenu"), secondSplash + 3.9) << "the splash screen shows for 4 s";
    // The event shows that the write was made, the dump that the stored value is still 1.
    EXPECT_EQ(r.dump["settings"]["RocketLaunched"]["value"], 1);

    // The intro speaks the language of the texts: the commander's four speeches and launch
    // control's call-outs, in order, among the site's sounds.
    std::vector<std::string> voices, sounds;
    // Splitting by folder keeps the order within each list. The voices can then be compared
    // exactly, while the site's sounds may fall anywhere between them.
    for (const auto& e : r.events("sound")) {
        const std::string clip = e["clip"];
        (clip.starts_with("voices/") ? voices : sounds).push_back(clip);
    }
    // speech3 and speech4 stand between the start of the count and its "10", so the commander must
    // begin both in the first 50 s of the 60 s count.
    std::vector<std::string> expected = {"speech1", "speech2", "countdown_start", "speech3", "speech4"};
    for (int s = 10; s >= 1; --s) expected.push_back("countdown_" + std::to_string(s));
    expected.push_back("ignition");
    expected.push_back("liftoff");
    // With "en", speech1 becomes voices/en/speech1.wav, so a line spoken in the wrong language
    // fails as well.
    for (auto& line : expected) line = "voices/" + lang + "/" + line + ".wav";
    EXPECT_EQ(voices, expected);
    for (const char* clip : {"sounds/helicopter_loop.wav", "sounds/jet_flyby.wav", "sounds/engine_loop.wav",
                             "sounds/launch_klaxon.wav", "sounds/siren_loop.wav", "sounds/ignition.wav",
                             "sounds/rocket_rumble_loop.wav"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), clip), sounds.end()) << clip;
}

// The lambda names each case after its parameter. GoogleTest allows only letters, digits and
// underscores there, so a code such as "en-US" would need converting first.
INSTANTIATE_TEST_SUITE_P(Languages, IntroRoad, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });

TEST(IntroRoadLater, ALaterRunSkipsTheIntro) {
    test::TempDir dir;
    // The flag is set from the command line, as if the intro had been seen before. Five seconds
    // cover the 4 s splash screen and the load after it.
    const test::GameRun r = test::runGame(dir, {"--scene", "Splash", "--set-int", "RocketLaunched=1", "--seconds", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<std::string> road = {"Splash", "MainMenu"};
    EXPECT_EQ(r.scenes(), road);
}

class SkipButton : public ::testing::TestWithParam<const char*> {};

TEST_P(SkipButton, StoresTheLaunchAndGoesToTheSplashScreen) {
    test::Game game;
    ASSERT_TRUE(game.load(GetParam()));
    game.seconds(3);
    std::vector<std::pair<std::string, long long>> writes;
    // The observer is attached after the first three seconds, so only writes from the tap onward
    // are recorded.
    game.store.setWriteObserver([&](const StoreEntry& e) { writes.emplace_back(e.key, e.i); });
    GameObject* button = game.find("Canvas/SkipButton");
    ASSERT_NE(button, nullptr);
    std::string error;
    // The button is pressed through the input script's own click handler, the same way a scripted
    // run would do it.
    ASSERT_TRUE(InputScript::clickHandler()(*button, error)) << error;
    game.frames(3);  // the tap goes down and up like a finger's
    const std::vector<std::pair<std::string, long long>> expected = {{"RocketLaunched", 1}};
    // One write and no other: a second write of the flag, or a write to another key, fails.
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(game.scene(), "Splash");
    // The time scale is global and outlives the scene, so a changed value would alter the speed of
    // the splash screen that follows.
    EXPECT_EQ(Time::timeScale(), 1);
    game.seconds(4.1);
    EXPECT_EQ(game.scene(), "MainMenu") << "and from there, the intro seen, to the main menu";
}

INSTANTIATE_TEST_SUITE_P(IntroScenes, SkipButton, ::testing::Values("ToHelicopter", "RocketLaunch"),
                         [](const auto& info) { return std::string(info.param); });

class HelicopterFlight : public ::testing::TestWithParam<const char*> {};

TEST_P(HelicopterFlight, ReachesTheLandingPadTrigger) {
    test::Game game;
    ASSERT_TRUE(game.load(GetParam()));
    GameObject* heli = game.find("Helicopter");
    GameObject* pad = game.find("HeliPist");
    ASSERT_TRUE(heli && pad);
    auto* transporter = heli->getComponent<TransporterHeli>();
    double arrived = -1, landed = -1;
    // At most 2400 frames, 40 s at 60 frames a second. If the helicopter never lands, landed stays
    // -1 and the assert after the loop fails.
    for (int i = 0; i < 60 * 40 && landed < 0; ++i) {
        game.frames(1);
        // Arrival is noted once, at its first frame. If arrival and landing came in the same frame
        // the two times would be equal, and the strict comparison below would fail.
        if (arrived < 0 && transporter->hasArrived()) arrived = i / 60.0;
        if (transporter->hasLanded()) landed = i / 60.0;
    }
    ASSERT_GT(arrived, 5) << "it flew its path to the finish point";
    ASSERT_GT(landed, arrived) << "and sank onto the pad";
    // Down on the pad's marking, inside the trigger's square, facing the scene's way.
    const Vec3 at = heli->transform().position() - pad->transform().position();
    EXPECT_LT(std::abs(at.x), 4);
    EXPECT_LT(std::abs(at.z), 4);
    EXPECT_LT(at.y, 0.6f);
    const float yaw = heli->transform().eulerAngles().y;
    const float want = std::string(GetParam()) == "ToHelicopter" ? 90 : 0;
    // The remainder folds the difference into -180 to 180 degrees: a yaw of 359 against a wanted 0
    // gives -1 and passes, where plain subtraction would give 359.
    EXPECT_LT(std::abs(std::remainder(yaw - want, 360.f)), 3) << "yaw " << yaw;
}

INSTANTIATE_TEST_SUITE_P(IntroScenes, HelicopterFlight, ::testing::Values("ToHelicopter", "RocketLaunch"),
                         [](const auto& info) { return std::string(info.param); });

class RealLaunch : public ::testing::TestWithParam<const char*> {
protected:
    // The fixture is constructed before the test body creates its game, so the language is already
    // set when the scene loads. The destructor clears it, or later tests would inherit it.
    RealLaunch() { app::setSystemLanguageOverride(GetParam()); }
    ~RealLaunch() override { app::clearSystemLanguageOverride(); }
};

TEST_P(RealLaunch, TheClockAndReadOutsFollowTheLaunch) {
    test::Game game;
    ASSERT_TRUE(game.load("RocketLaunch"));
    auto* launcher = game.find("LaunchControl")->getComponent<Launcher>();
    // Returns a copy of the text, so a reading kept in a variable doesn't change as the game runs
    // on. The path must name an existing object with a RichText.
    auto label = [&](const char* path) { return game.find(path)->getComponent<RichText>()->text; };
    auto active = [&](const char* path) { return game.find(path)->activeInHierarchy(); };

    // The commander's bubble speaks the language of the texts while the helicopter comes in.
    game.seconds(12);
    const std::string speech1 = LocalizationManager::instance.GetText("speech1");
    const std::string typed = label("Canvas/SpeechBox/Text");
    // An empty text would count as a matching beginning of any speech, so the comparison means
    // something only once enough has been typed.
    ASSERT_GT(typed.size(), 10u);
    EXPECT_EQ(speech1.compare(0, typed.size(), typed), 0) << typed;

    int frames = 0;
    while (!launcher->running() && frames++ < 60 * 40) game.frames(1);
    ASSERT_TRUE(launcher->running()) << "the countdown starts once the helicopter has landed";
    EXPECT_TRUE(active("Canvas/LaunchIndicator"));
    EXPECT_EQ(label("Canvas/LaunchIndicator/Clock/Timer"), "T - 00:1:00");
    EXPECT_FALSE(active("Canvas/Readouts")) << "speed and altitude only from liftoff";

    // About 29.9 s are left here and the clock still reads 0:30. The extra tenth keeps the check
    // off the exact moment of a change.
    game.seconds(30.1);
    EXPECT_EQ(label("Canvas/LaunchIndicator/Clock/Timer"), "T - 00:0:30");
    // Now 60.1 s into the count: past zero, but before the liftoff at 61 s.
    game.seconds(30);
    EXPECT_TRUE(launcher->countingUp());
    EXPECT_FALSE(launcher->liftedOff());
    EXPECT_EQ(label("Canvas/Readouts/Speed"), "0") << "unchanged until liftoff";
    game.seconds(1);
    ASSERT_TRUE(launcher->liftedOff());
    EXPECT_TRUE(active("Canvas/Readouts"));
    EXPECT_TRUE(active("RocketLauncher1/StartSmoke"));
    EXPECT_FALSE(active("LaunchPad/BottomSmoke"));
    const float rocketY = game.find("RocketLauncher1")->transform().position().y;
    game.seconds(5);
    // timeLeft counts up after zero and is about 6.1 here, giving a speed near 122 and an altitude
    // near 0.3. The texts match exactly only if they were written from the current frame's value.
    EXPECT_EQ(label("Canvas/Readouts/Speed"), formatNumber(launcher->timeLeft * 20, "#"));
    EXPECT_EQ(label("Canvas/Readouts/Altitude"), formatNumber(launcher->timeLeft * 0.05f, "F2"));
    EXPECT_GT(game.find("RocketLauncher1")->transform().position().y - rocketY, 50) << "the rocket climbs";
    // About 5 s after liftoff, well before the intro ends at 10 s.
    EXPECT_EQ(game.scene(), "RocketLaunch");
}

INSTANTIATE_TEST_SUITE_P(Languages, RealLaunch, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });

TEST(RealLaunchSite, TheRobotHopsAndTheJeepDipsAsTheCrewBoards) {
    test::Game game;
    ASSERT_TRUE(game.load("RocketLaunch"));
    game.seconds(1);
    GameObject* model = game.find("Robot/Model");
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->transform().localPosition().y, 0, 1e-4);
    // The key stays down until it is released below. Input is shared by the whole process, so a
    // key left down would reach later tests.
    Input::setKey(Key::Space, true);
    float highest = 0;
    for (int i = 0; i < 30; ++i) {
        game.frames(1);
        // The peak is tracked frame by frame, because the robot may already be on its way down
        // when the half second ends.
        highest = std::max(highest, model->transform().localPosition().y);
    }
    Input::setKey(Key::Space, false);
    EXPECT_GT(highest, 0.5f) << "Space makes the robot hop";
    game.seconds(2);
    EXPECT_NEAR(model->transform().localPosition().y, 0, 1e-3) << "and it lands again";

    // The run to the vehicles: the jeep drives up to its stopper and dips as the crew jumps in.
    game.seconds(47.8 + 5.5 - 3);
    auto* jeep = game.find("Vehicles/Jeep")->getComponent<Animator>();
    ASSERT_NE(jeep, nullptr);
    // About 53.8 s into the scene: 1 + 0.5 + 2 s above, then 50.3 s. The dip is expected within
    // the next 1.2 s, by about 55 s.
    EXPECT_EQ(jeep->currentStateName(), "Still");
    game.seconds(1.2);
    EXPECT_EQ(jeep->currentStateName(), "Dip");
    for (const char* w : {"Vehicles/Jeep/WheelFR", "Vehicles/Jeep/WheelRL"})
        EXPECT_FALSE(game.find(w)->getComponent<RotateAroundAxis>()->enabled()) << w << " stopped at the stopper";
}
