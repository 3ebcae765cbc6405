// The program in a window: with --dt it steps a fixed frame time (so captures repeat frame for
// frame), and --at counts unscaled time, so a paused game can be captured several times.
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

// The Escape key press at 10.5 s falls between the first capture (10.4) and the other two, so one
// picture shows the running game and two show it paused.
TEST(WindowedRun, FixedFrameTimeAndCapturesWhileTheGameStandsStill) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    {
        std::ofstream script(dir.path() / "input.json");
        script << R"({"events": [{"at": 10.5, "do": "keyPress", "key": "Escape"}]})";
    }
    const auto shot = dir.path() / "paused.png";
    // The trailing false leaves out the headless switch, so the program opens a real window.
    const auto run = test::runGame(dir,
                                   {"--scene", "Mission1", "--seconds", "12", "--dt", "0.05", "--size", "640x360",
                                    "--input", (dir.path() / "input.json").string(), "--screenshot", shot.string(),
                                    "--at", "10.4,11.5,11.9"},
                                   false);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // 12 / 0.05 = 240: the frame count goes on through the pause, while the scaled time checked
    // below does not.
    EXPECT_EQ(run.dump["frame"], 240) << "12 s in frames of 0.05 s";
    EXPECT_EQ(run.dump["timeScale"], 0) << "paused";
    EXPECT_LT(run.dump["time"].get<double>(), 10.6) << "game time stood still after the pause";

    std::vector<double> taken;
    for (const auto& l : run.events("log"))
        if (l["text"].get<std::string>().starts_with("Screenshot written")) taken.push_back(l["unscaledTime"]);
    ASSERT_EQ(taken.size(), 3u) << "two of them while the game stands still";
    // All three times are whole multiples of 0.05, so a tolerance just over half a frame rejects a
    // capture that is one frame early or late.
    EXPECT_NEAR(taken[0], 10.4, 0.026);
    EXPECT_NEAR(taken[1], 11.5, 0.026);
    EXPECT_NEAR(taken[2], 11.9, 0.026);
    // One screenshot path with several times gives numbered files: paused.png becomes paused-1.png
    // to paused-3.png.
    for (int i = 1; i <= 3; ++i) {
        std::string error;
        auto png = Texture::loadFile(dir.path() / ("paused-" + std::to_string(i) + ".png"), error);
        ASSERT_TRUE(png) << error;
        EXPECT_EQ(png->width(), 640);
        EXPECT_EQ(png->height(), 360);
    }
}
