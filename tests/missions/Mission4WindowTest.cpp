// Mission 4 in a window, just after the briefing: Uranus ahead, the moons in their shields
// round it, and the start line's subtitle on screen with the speaker's name.
#include "support/PictureShare.h"
#include "support/RunGame.h"

#include <cstdlib>

using namespace kz;

using test::Box;
using test::share;

TEST(Mission4Window, ShowsUranusAShieldedMoonAndTheSubtitle) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto shot = dir.path() / "shot.png";
    test::GameRun r = test::runGame(dir,
                                    {"--scene", "Mission4", "--size", "960x540", "--dt", "0.05", "--seconds", "12.6",
                                     "--screenshot", shot.string(), "--at", "12.5"},
                                    false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto png = Texture::loadFile(shot, error);
    ASSERT_TRUE(png) << error;

    // Uranus fills the middle of the view, pale cyan.
    const float uranus = share(*png, {0.54f, 0.38f, 0.57f, 0.45f}, [](Color c) { return c.g > 0.6f && c.b > 0.6f && c.r < c.g; });
    EXPECT_GT(uranus, 0.8f) << "no Uranus ahead";
    // Oberon, below right of Uranus, shows grey through the blue veil of its shield; the space
    // beside the shield stays dark.
    const Box oberon{0.74f, 0.52f, 0.86f, 0.66f};
    auto teal = [](Color c) { return c.g > c.r + 0.05f && c.b > c.g && c.b > 0.15f; };
    const float veiled = share(*png, oberon, teal);
    const float grey = share(*png, oberon, [](Color c) {
        return c.r > 0.3f && std::abs(c.r - c.g) < 0.12f && std::abs(c.g - c.b) < 0.12f;
    });
    EXPECT_GT(veiled, 0.3f) << "no shield round Oberon";
    EXPECT_GT(grey, 0.05f) << "no moon inside the shield";
    const float bare = share(*png, {0.3f, 0.75f, 0.36f, 0.85f}, teal);
    EXPECT_LT(bare, veiled / 3) << "the veil is the shield's, not the whole sky's";
    // The subtitle: white text on its panel below the objective list, the speaker's name in gold.
    const float words = share(*png, {0.3f, 0.16f, 0.8f, 0.22f}, [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
    const float speaker = share(*png, {0.19f, 0.16f, 0.28f, 0.22f}, [](Color c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.6f; });
    EXPECT_GT(words, 0.04f) << "no subtitle";
    EXPECT_GT(speaker, 0.04f) << "no speaker's name";
    bool subtitles = false;
    for (const auto& o : r.dump["objects"])
        if (o["path"] == "MissionCanvas/Subtitles") subtitles = o["active"].get<bool>();
    EXPECT_TRUE(subtitles);
}
