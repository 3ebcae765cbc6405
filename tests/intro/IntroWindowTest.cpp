// The intro in a window: the helicopter over the base as it comes down to the pad, and the
// rocket's flames at liftoff. Small windows and a fixed frame time keep the software renderer
// quick; the launch is brought forward by the input script (the site view and a short count).
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

namespace {

struct Shot {
    std::shared_ptr<Texture> png;
    // Pixels of a kind inside a part of the picture, in percent of the width and of the height
    // from the bottom (rows are bottom-up).
    template <typename F>
    int count(int x0, int x1, int y0, int y1, F&& kind) const {
        const int w = png->width(), h = png->height();
        int n = 0;
        for (int y = h * y0 / 100; y < h * y1 / 100; ++y)
            for (int x = w * x0 / 100; x < w * x1 / 100; ++x)
                if (kind(png->pixel(x, y))) ++n;
        return n;
    }
};

Shot load(const std::filesystem::path& file) {
    std::string error;
    Shot s{Texture::loadFile(file, error)};
    EXPECT_TRUE(s.png) << error;
    return s;
}

bool dark(const Color& c) { return (c.r + c.g + c.b) / 3 < 0.3f; }
bool fire(const Color& c) { return c.r > 0.9f && c.g > 0.55f && c.b < 0.8f * c.r; }

}  // namespace

TEST(IntroWindow, TheHelicopterComesDownOverTheBase) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto shot = dir.path() / "heli.png";
    test::GameRun r = test::runGame(dir, {"--scene", "ToHelicopter", "--size", "640x360", "--dt", "0.1", "--seconds", "17.6",
                                          "--screenshot", shot.string(), "--at", "1.5,17.3"},
                                    /*headless=*/false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Shot opening = load(dir.path() / "heli-1.png"), pad = load(dir.path() / "heli-2.png");
    ASSERT_TRUE(opening.png && pad.png);
    // Above the pad, against the bright sky: the helicopter's dark body and rotor. In the
    // opening shot it is still a speck far away.
    EXPECT_GT(pad.count(25, 75, 55, 88, dark), 300) << "the helicopter over the pad";
    EXPECT_LT(opening.count(25, 75, 55, 88, dark), 40);
    // The base below: the grey apron fills the bottom of the view.
    EXPECT_GT(pad.count(0, 100, 12, 30, [](const Color& c) {
        return c.r > 0.5f && std::abs(c.r - c.g) < 0.08f && std::abs(c.g - c.b) < 0.1f;
    }), 640 * 360 / 10);
}

TEST(IntroWindow, TheRocketLiftsOffInFlames) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    std::ofstream(dir.path() / "in.json") << R"({"events": [
        {"frame": 2, "do": "call", "object": "Helicopter", "component": "TransporterHeli", "operation": "LauncherView"},
        {"frame": 3, "do": "set", "object": "LaunchControl", "component": "Launcher", "field": "timeLeft", "value": 1.0}]})";
    const auto shot = dir.path() / "launch.png";
    test::GameRun r = test::runGame(dir, {"--scene", "RocketLaunch", "--size", "640x360", "--dt", "0.05", "--seconds", "3.8",
                                          "--input", (dir.path() / "in.json").string(), "--screenshot", shot.string(),
                                          "--at", "1.5,3.6"},
                                    /*headless=*/false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Shot before = load(dir.path() / "launch-1.png"), after = load(dir.path() / "launch-2.png");
    ASSERT_TRUE(before.png && after.png);
    // The rocket stands in the middle of the view behind the commander and the pilot; at
    // liftoff its base blazes.
    const int flames = after.count(40, 62, 33, 52, fire), none = before.count(40, 62, 33, 52, fire);
    EXPECT_LT(none, 10) << "no fire before liftoff";
    EXPECT_GT(flames, 40) << "the flames at liftoff";
    // The liftoff badge (orange) at the lower right.
    EXPECT_GT(after.count(70, 98, 20, 30, [](const Color& c) { return c.r > 0.85f && c.g > 0.4f && c.g < 0.7f && c.b < 0.3f; }), 200);
    EXPECT_LT(before.count(70, 98, 20, 30, [](const Color& c) { return c.r > 0.85f && c.g > 0.4f && c.g < 0.7f && c.b < 0.3f; }), 10);
}
