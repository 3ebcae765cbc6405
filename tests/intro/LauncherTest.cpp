// The launch control: dormant until enabled, then the clock from the scene's count down to zero
// and up again, liftoff 1 s after zero with its smoke, sound and the rocket on its path, the
// read-outs from liftoff on, and the end of the intro 11 s after zero.
#include "IntroFixture.h"
#include "intro/Launcher.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Messages.h"
#include "platform/core/NumberFormat.h"
#include "platform/packages/BezierPath.h"
#include "platform/ui/Text.h"

#include <set>
#include <string>

using namespace kz;

namespace {

// Builds a small launch site around a disabled Launcher, with the count spliced in as a JSON
// number (60 becomes 60.000000). The labels start with words, so an untouched one is easy to tell.
// StartSmoke starts hidden and BottomSmoke shown, so their swap at liftoff can be seen. The
// 500-unit climb at speed 20 lasts 25 s, longer than these tests follow the rocket.
std::string launchScene(float timeLeft) {
    return R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "timer", "name": "Timer", "components": [{"type": "RectTransform"}, {"type": "RichText", "fields": {"text": "timer"}}]},
        {"id": "speed", "name": "Speed", "components": [{"type": "RectTransform"}, {"type": "RichText", "fields": {"text": "speed"}}]},
        {"id": "altitude", "name": "Altitude", "components": [{"type": "RectTransform"}, {"type": "RichText", "fields": {"text": "alt"}}]},
        {"id": "filled", "name": "LiftOffFilled", "active": false}]},
      {"id": "smoke", "name": "StartSmoke", "active": false},
      {"id": "idle", "name": "BottomSmoke"},
      {"id": "ignition", "name": "Ignition", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/ignition.wav", "playOnAwake": false}}]},
      {"id": "beeps", "name": "CountdownSound", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/countdown_beep.wav", "playOnAwake": false}}]},
      {"id": "climb", "name": "ClimbPath", "components": [{"type": "BezierPath", "fields": {"points": [[0, 0, 0], [0, 500, 0]]}}]},
      {"id": "rocket", "name": "Rocket", "components": [
        {"type": "PathFollower", "enabled": false, "fields": {"pathCreator": "#climb", "speed": 20, "rotate": false,
                                                             "endOfPathInstruction": "Stop"}},
        {"type": "AudioSource", "fields": {"clip": "sounds/rocket_rumble_loop.wav", "loop": true, "playOnAwake": false}}]},
      {"name": "LaunchControl", "components": [{"type": "Launcher", "enabled": false, "fields": {
        "timeLeft": )" + std::to_string(timeLeft) + R"(, "timerText": "#timer", "speedText": "#speed",
        "altitudeText": "#altitude", "liftOffFilled": "#filled", "startSmoke1": "#smoke", "bottomSmoke1": "#idle",
        "StartUpExplodeSound": "#ignition", "countDownSound": "#beeps", "RocketLauncher1": "#rocket"}}]}]})";
}

class Launch : public ::testing::Test {
protected:
    // Has to come first in each test: launcher is null until the scene is loaded.
    void start(float timeLeft = 60) {
        ASSERT_TRUE(game.loadText("RocketLaunch", launchScene(timeLeft)));
        launcher = game.find("LaunchControl")->getComponent<Launcher>();
    }
    // Returns a reference to the component's own text, which changes with the label and may be
    // used only while this scene is loaded.
    const std::string& label(const char* name) { return game.find(std::string("Canvas/") + name)->getComponent<RichText>()->text; }
    // A path that finds nothing counts as inactive.
    bool active(const char* path) { return game.find(path) && game.find(path)->activeInHierarchy(); }

    test::IntroGame game;
    Launcher* launcher = nullptr;
};

}  // namespace

TEST_F(Launch, LiesDormantUntilEnabled) {
    start();
    game.seconds(3);
    EXPECT_FALSE(launcher->running());
    // Exact equality is intended: not even one frame's time may be taken off while the component
    // is disabled.
    EXPECT_EQ(launcher->timeLeft, 60);
    EXPECT_EQ(label("Timer"), "timer");
    EXPECT_FALSE(game.find("CountdownSound")->getComponent<AudioSource>()->isPlaying());

    launcher->setEnabled(true);
    game.frames(1);
    EXPECT_TRUE(launcher->running());
    EXPECT_EQ(label("Timer"), "T - 00:1:00") << "the full count at the start";
    EXPECT_TRUE(game.find("CountdownSound")->getComponent<AudioSource>()->isPlaying());
}

TEST_F(Launch, TheClockCountsDownThroughZeroAndUpAgain) {
    start();
    launcher->setEnabled(true);
    // Every reading the clock shows, in order.
    std::vector<std::string> seen;
    // 64 s take in the 60 s down and a little over three up, and stop before the scene changes at
    // 71 s.
    for (int i = 0; i < 60 * 64; ++i) {
        game.frames(1);
        // Only changes are kept, so each reading is stored once for as long as it stays on the
        // clock.
        if (seen.empty() || seen.back() != label("Timer")) seen.push_back(label("Timer"));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "T - 00:1:00");
    for (const std::string& s : seen) {
        // Sixty seconds have to carry into the minutes: 1:00, not 0:60.
        EXPECT_EQ(s.find(":60"), std::string::npos) << s;
        // The search starts at index 3, just past the sign of "T - ", so only a minus inside the
        // digits is found.
        EXPECT_EQ(s.find('-', 3), std::string::npos) << "no negative reading: " << s;
    }
    // Down second by second through the minute, then up from zero.
    auto at = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
    const auto down59 = at("T - 00:0:59"), down30 = at("T - 00:0:30"), down1 = at("T - 00:0:01"),
               down0 = at("T - 00:0:00"), up0 = at("T + 00:0:00"), up3 = at("T + 00:0:03");
    const auto n = static_cast<long>(seen.size());
    // A reading that never appeared gets the index n, so this is the check that all six were
    // found.
    for (auto i : {down59, down30, down1, down0, up0, up3}) EXPECT_LT(i, n);
    // Zero is shown twice, first with a minus and then with a plus, and these are separate
    // readings.
    EXPECT_TRUE(down59 < down30 && down30 < down1 && down1 < down0 && down0 < up0 && up0 < up3);
    // Every second of the count is shown.
    std::set<std::string> distinct(seen.begin(), seen.end());
    // A reading that came back later would be stored twice in the list but once in the set.
    EXPECT_EQ(distinct.size(), seen.size()) << "the clock never goes back";
    // From 0:59 down to 0:00 is 59 steps, one more leads to plus zero and three to plus three: 63
    // in all. The bound allows one less.
    EXPECT_GE(up3 - down59, 62);
}

TEST_F(Launch, ACountFromAnotherValueStartsThere) {
    start(90);
    launcher->setEnabled(true);
    game.frames(1);
    EXPECT_EQ(label("Timer"), "T - 00:1:30");
    // 31 s from 90 leaves about 59, which takes the clock across the minute.
    game.seconds(31);
    EXPECT_EQ(label("Timer"), "T - 00:0:59");
}

TEST_F(Launch, LiftsOffOneSecondAfterZeroAndShowsSpeedAndAltitudeFromThen) {
    start(3);
    launcher->setEnabled(true);
    game.frames(1);
    // One frame has already run, so the wait is slightly under 3 s. A timeout gives -1 and fails
    // the same assert.
    const double zero = game.until([&] { return launcher->countingUp(); }, 4);
    ASSERT_GT(zero, 2.9);
    EXPECT_EQ(label("Speed"), "speed") << "read-outs unchanged before liftoff";
    EXPECT_EQ(label("Altitude"), "alt");
    // 0.95 s and then 0.1 s more enclose the liftoff at 1 s after zero: nothing may have happened
    // before it, everything after it.
    game.seconds(0.95);
    EXPECT_FALSE(launcher->liftedOff());
    EXPECT_FALSE(active("Canvas/LiftOffFilled"));
    EXPECT_EQ(label("Speed"), "speed");
    // Taken while the PathFollower is still disabled, so this is the height the climb starts from.
    const Vec3 pad = game.find("Rocket")->transform().position();
    game.seconds(0.1);
    ASSERT_TRUE(launcher->liftedOff());
    EXPECT_TRUE(active("Canvas/LiftOffFilled"));
    EXPECT_TRUE(active("StartSmoke"));
    EXPECT_FALSE(active("BottomSmoke"));
    EXPECT_TRUE(game.find("Ignition")->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(game.find("Rocket")->getComponent<PathFollower>()->enabled());
    EXPECT_TRUE(game.find("Rocket")->getComponent<AudioSource>()->isPlaying());

    // timeLeft counts the seconds since zero: speed = 20 × it, altitude = 0.05 × it.
    game.seconds(4);
    const float since = launcher->timeLeft;
    // 0.95 + 0.1 + 4 = 5.05 s since zero, which gives a speed of about 101 and an altitude of
    // about 0.25.
    EXPECT_NEAR(since, 5.05, 0.05);
    EXPECT_EQ(label("Speed"), formatNumber(since * 20, "#"));
    EXPECT_EQ(label("Altitude"), formatNumber(since * 0.05f, "F2"));
    EXPECT_EQ(label("Altitude").size(), 4u) << "two decimals: " << label("Altitude");
    // The rocket has flown one second less than the clock shows, 4.05 s, so at speed 20 it is
    // about 81 units up.
    EXPECT_NEAR(game.find("Rocket")->transform().position().y - pad.y, 20 * 4.05, 1) << "climbing its path";
}

TEST_F(Launch, TheIntroEndsElevenSecondsAfterZero) {
    start(2);
    launcher->setEnabled(true);
    game.frames(1);
    ASSERT_GE(game.until([&] { return launcher->countingUp(); }, 3), 0);
    game.seconds(10.9);
    // Asking for the key rather than its value also rules out an early write of 0.
    EXPECT_FALSE(game.store.hasKey("RocketLaunched")) << "written only when the launch completes";
    EXPECT_EQ(game.scene(), "RocketLaunch");
    // Now 11.1 s after zero, just past the end. The scene is replaced here, so launcher must not
    // be used any more.
    game.seconds(0.2);
    EXPECT_EQ(game.store.getInt("RocketLaunched"), 1);
    EXPECT_EQ(game.scene(), "Splash");
}

TEST_F(Launch, StartTimerShowsTheClockWithoutTheSound) {
    start();
    std::string error;
    // The operation is called by name while the component is still disabled. Unlike setEnabled in
    // the tests above, this way in must leave the countdown sound off.
    ASSERT_TRUE(callOperation(*launcher, "startTimer", {}, error)) << error;
    game.seconds(0.5);
    EXPECT_TRUE(launcher->running());
    EXPECT_EQ(label("Timer"), "T - 00:1:00");
    EXPECT_FALSE(game.find("CountdownSound")->getComponent<AudioSource>()->isPlaying());
}
