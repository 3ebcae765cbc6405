// The command line of the program.
#include "platform/runner/RunOptions.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace kz;

// One long command line is parsed in a single call, so the flags are also shown to work side by
// side. A second parse of an empty list then fills a fresh RunOptions, which shows what holds when
// no flag is given.
TEST(RunOptions, ReadsEveryFlag) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parseRunOptions({"--headless", "--scene", "MainMenu", "--seconds", "12.5", "--dt", "0.02",
                                 "--data-dir", "/tmp/d", "--lang", "tr", "--seed", "42", "--set-int",
                                 "RocketLaunched=1", "--set-int", "Quality=-1", "--set-float", "MasterVolume=0.25",
                                 "--dev-build", "--input", "in.json", "--trace", "t.jsonl", "--dump", "d.json",
                                 "--size", "2340x1080", "--screenshot", "shots/s.png", "--at", "1,2.5,4"},
                                o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "MainMenu");
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.dt, 0.02);
    // Records that --dt was on the command line, which the value alone cannot tell: a given step
    // may equal the default one.
    EXPECT_TRUE(o.dtGiven);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(o.lang, "tr");
    EXPECT_EQ(o.seed, 42u);
    // A repeated --set-int adds to the list and does not replace the earlier pair; the order of
    // the command line is kept.
    ASSERT_EQ(o.setInts.size(), 2u);
    EXPECT_EQ(o.setInts[0], (std::pair<std::string, int>{"RocketLaunched", 1}));
    EXPECT_EQ(o.setInts[1].second, -1);
    ASSERT_EQ(o.setFloats.size(), 1u);
    EXPECT_FLOAT_EQ(o.setFloats[0].second, 0.25f);
    EXPECT_TRUE(o.devBuild);
    EXPECT_EQ(o.input, std::filesystem::path("in.json"));
    EXPECT_EQ(o.trace, std::filesystem::path("t.jsonl"));
    EXPECT_EQ(o.dump, std::filesystem::path("d.json"));
    EXPECT_EQ(o.screenSize, (std::pair<int, int>{2340, 1080}));
    EXPECT_EQ(o.screenshotAt, (std::vector<double>{1, 2.5, 4}));
    // The index counts from 0 but the file names from 1: index 0 of 3 gives s-1.png and index 2
    // gives s-3.png. The number goes before the extension.
    EXPECT_EQ(screenshotFile(*o.screenshot, 0, 3), std::filesystem::path("shots/s-1.png"));
    EXPECT_EQ(screenshotFile(*o.screenshot, 2, 3), std::filesystem::path("shots/s-3.png"));
    EXPECT_EQ(screenshotFile(*o.screenshot, 0, 1), std::filesystem::path("shots/s.png")) << "one capture keeps its name";

    RunOptions defaults;
    // An empty command line is valid, so it must parse without an error.
    ASSERT_TRUE(parseRunOptions({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    EXPECT_DOUBLE_EQ(defaults.dt, 1.0 / 60.0);
    EXPECT_FALSE(defaults.dtGiven) << "windowed runs step the clock unless --dt is given";
    EXPECT_TRUE(defaults.screenshotAt.empty());
    EXPECT_FALSE(defaults.screenSize);
    // With no flag for it, the run has no length limit, neither in seconds nor in frames.
    EXPECT_FALSE(defaults.seconds || defaults.frames);
}

// A command line that must be refused, without the program's name, and a fragment of the message
// that must explain it.
struct BadArgs {
    std::vector<std::string> args;
    const char* expect;
};

class RunOptionsErrors : public ::testing::TestWithParam<BadArgs> {};

TEST_P(RunOptionsErrors, AreRefusedWithAMessage) {
    RunOptions o;
    std::string error;
    EXPECT_FALSE(parseRunOptions(GetParam().args, o, error));
    // The fragment is searched for, not compared whole, so the rest of a message can be reworded
    // without touching the cases.
    EXPECT_NE(error.find(GetParam().expect), std::string::npos) << error;
}

// Beside malformed values, the cases cover ones that are numbers but out of range (-1 seconds, a
// step of 0, a width of 0), "nan", which number parsers often accept, an empty item in "1,,2", and
// flags that are wrong only in combination: --seconds with --frames, or --at without --screenshot.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunOptionsErrors,
    ::testing::Values(BadArgs{{"--fly"}, "unknown flag \"--fly\""}, BadArgs{{"--scene"}, "needs a value"},
                      BadArgs{{"--seconds", "ten"}, "number of seconds"}, BadArgs{{"--seconds", "-1"}, "number of seconds"},
                      BadArgs{{"--dt", "0"}, "positive"}, BadArgs{{"--frames", "1.5"}, "whole number"},
                      BadArgs{{"--seed", "-3"}, "whole number"}, BadArgs{{"--set-int", "HasPlayed"}, "KEY=VALUE"},
                      BadArgs{{"--set-int", "=1"}, "KEY=VALUE"}, BadArgs{{"--set-int", "A=1.5"}, "not a whole number"},
                      BadArgs{{"--set-float", "A=nan"}, "not a number"},
                      BadArgs{{"--seconds", "1", "--frames", "2"}, "not both"},
                      BadArgs{{"--screenshot", "s.png", "--at", "1,,2"}, "separated by commas"},
                      BadArgs{{"--screenshot", "s.png", "--at", "4,2"}, "ascending"},
                      BadArgs{{"--at", "2"}, "needs --screenshot"}, BadArgs{{"--size", "1280"}, "WIDTHxHEIGHT"},
                      BadArgs{{"--size", "0x720"}, "WIDTHxHEIGHT"}),
    [](const auto& info) { return kz::test::caseName(info.param.expect, info.index); });
