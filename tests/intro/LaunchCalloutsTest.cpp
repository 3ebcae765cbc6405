// Launch control's call-outs follow the launch clock: the start of the count, each of the last
// ten seconds with a beep, ignition at zero and liftoff, each once and in order.
#include "IntroFixture.h"
#include "intro/LaunchCallouts.h"
#include "intro/Launcher.h"
#include "localization/VoiceOver.h"
#include "platform/audio/AudioSource.h"

#include <string>
#include <vector>

using namespace kz;

TEST(LaunchCallouts, FollowTheClock) {
    test::IntroGame game;
    // The count starts at 13, which leaves three seconds for the opening line before "10" is due.
    // The Launcher begins disabled so that the silence before it can be tested.
    ASSERT_TRUE(game.loadText("RocketLaunch", R"({"objects": [
      {"name": "LocalizationManager", "components": [{"type": "LocalizationManager",
        "fields": {"languageFiles": ["strings/en.xml", "strings/tr.xml"]}}]},
      {"id": "control", "name": "LaunchControl", "components": [{"type": "Launcher", "enabled": false, "fields": {"timeLeft": 13}}]},
      {"id": "voice", "name": "ControlVoice", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
        {"type": "VoiceOver"}]},
      {"id": "beeps", "name": "Beeps", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
      {"name": "Callouts", "components": [{"type": "LaunchCallouts", "fields": {"launcher": "#control", "voice": "#voice",
        "beeps": "#beeps", "beep": "sounds/countdown_beep.wav", "finalBeep": "sounds/countdown_beep_final.wav"}}]}]})"));
    auto* launcher = game.find("LaunchControl")->getComponent<Launcher>();
    auto* voice = game.find("ControlVoice")->getComponent<VoiceOver>();
    auto* beeps = game.find("Beeps")->getComponent<AudioSource>();

    struct Heard {
        std::string line;
        double at;  // seconds of the clock, counting down (negative after zero)
        bool beep;
    };
    std::vector<Heard> heard;
    std::string last;
    bool beeping = false;
    // Steps one frame at a time and records an entry when the spoken line changes. The same line
    // twice in a row would count once.
    auto listen = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            game.frames(1);
            const std::string line = test::IntroGame::field(*voice, "line");
            const bool beep = beeps->isPlaying();
            if (line != last) {
                // timeLeft is positive on both sides of zero, so it is negated while counting up:
                // one second after zero becomes -1.
                const double clock = launcher->countingUp() ? -launcher->timeLeft : launcher->timeLeft;
                // The beep counts only if it starts in the same frame as the line; one still
                // sounding from before does not.
                heard.push_back({line, clock, beep && !beeping});
            }
            last = line;
            beeping = beep;
        }
    };
    listen(60);
    EXPECT_TRUE(heard.empty()) << "silent while the launch control is dormant";

    launcher->setEnabled(true);
    // Zero comes after 13 s and liftoff after 14, so two more seconds would reveal a surplus
    // call-out.
    listen(60 * 16);
    std::vector<std::string> expected = {"countdown_start"};
    for (int s = 10; s >= 1; --s) expected.push_back("countdown_" + std::to_string(s));
    expected.push_back("ignition");
    expected.push_back("liftoff");
    // Thirteen lines: the start, ten numbers, ignition and liftoff. The fixed indices below rely
    // on this size.
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(heard[i].line);
        EXPECT_EQ(heard[i].line, expected[i]);
        if (i >= 1 && i <= 10) {
            // Entry 1 is "10" and entry 10 is "1". The tolerance of 0.02 s is just over one frame
            // (1/60 s).
            const int second = 11 - static_cast<int>(i);
            EXPECT_NEAR(heard[i].at, second, 0.02) << "called as the clock passes the second";
            EXPECT_TRUE(heard[i].beep);
        }
    }
    EXPECT_NEAR(heard[11].at, 0, 0.02);
    EXPECT_TRUE(heard[11].beep);
    EXPECT_NEAR(heard[12].at, -1, 0.03) << "liftoff, 1 s after zero";
}
