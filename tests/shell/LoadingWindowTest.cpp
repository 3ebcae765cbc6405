// The loading screen and the ad over it, in a window: a mission started from the main menu
// shows its loading screen (picture, title, the bar filling), then the full-screen test ad.
#include "platform/render/Texture.h"
#include "support/PictureShare.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

namespace {

bool accent(const Color& c) { return c.r > 0.75f && c.g > 0.55f && c.b < 0.6f && c.r > c.b + 0.3f; }
bool lit(const Color& c) { return c.r + c.g + c.b > 0.45f; }

class LoadingWindow : public ::testing::Test {
protected:
    // Starts Mission 1 from the main menu and takes a picture at `at` seconds.
    std::shared_ptr<Texture> shot(double at, test::GameRun& run) {
        const auto script = dir.path() / "start.json";
        std::ofstream(script) << R"({"events": [{"at": 0.5, "do": "click", "object": "Canvas/Menu/MainPanel/StartButton"}]})";
        const auto file = dir.path() / "shot.png";
        run = test::runGame(dir, {"--scene", "MainMenu", "--input", script.string(), "--seconds", std::to_string(at + 0.3),
                                  "--screenshot", file.string(), "--at", std::to_string(at)},
                            false);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::string error;
        auto png = Texture::loadFile(file, error);
        EXPECT_TRUE(png) << error;
        return png;
    }
    bool hasObject(const test::GameRun& run, const std::string& path) {
        for (const auto& o : run.dump["objects"])
            if (o["path"] == path) return true;
        return false;
    }
    test::TempDir dir;
};

}  // namespace

TEST_F(LoadingWindow, TheLoadingScreenShowsItsPictureTitleAndFillingBar) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::GameRun run;
    auto png = shot(2.0, run);
    ASSERT_TRUE(png);
    EXPECT_TRUE(hasObject(run, "Mission1_Style(Clone)"));
    EXPECT_FALSE(hasObject(run, "AdOverlay(Clone)")) << "before the interstitial";
    // The picture fills the middle: a lit scene, not the menu's buttons.
    EXPECT_GT(test::share(*png, {0.1f, 0.3f, 0.9f, 0.7f}, lit), 0.05) << "a picture in the middle";
    EXPECT_LT(test::share(*png, {0.32f, 0.28f, 0.68f, 0.36f}, [](const Color& c) { return c.b > 0.7f && c.r < 0.4f; }), 0.3)
        << "the menu's blue buttons are covered";
    // The title in the accent colour at the top left, the bar filling at the bottom.
    EXPECT_GT(test::share(*png, {0.03f, 0.03f, 0.3f, 0.11f}, accent), 0.03) << "the title";
    // The bar stands at 90 % while the mission waits for its loading time: filled on the left,
    // empty track at its right end.
    EXPECT_GT(test::share(*png, {0.06f, 0.925f, 0.5f, 0.945f}, accent), 0.15) << "the bar's fill";
    EXPECT_LT(test::share(*png, {0.81f, 0.925f, 0.86f, 0.945f}, accent), 0.02) << "the bar's empty end";
    EXPECT_GT(test::share(*png, {0.88f, 0.86f, 0.98f, 0.98f}, accent), 0.05) << "the ring";
}

TEST_F(LoadingWindow, TheInterstitialCoversTheLoadingScreenWithOurAd) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::GameRun run;
    auto png = shot(5.0, run);
    ASSERT_TRUE(png);
    ASSERT_TRUE(hasObject(run, "AdOverlay(Clone)"));
    EXPECT_EQ(run.dump["timeScale"], 0) << "the game stands still under the ad";
    // The test-mode badge at the top left, the countdown ring at the top right, the art between.
    EXPECT_GT(test::share(*png, {0.035f, 0.03f, 0.18f, 0.08f}, accent), 0.4) << "the TEST AD badge";
    EXPECT_GT(test::share(*png, {0.92f, 0.03f, 0.98f, 0.13f}, accent), 0.05) << "the countdown ring";
    EXPECT_GT(test::share(*png, {0.1f, 0.15f, 0.9f, 0.65f}, lit), 0.05) << "the ad's picture";
    EXPECT_GT(test::share(*png, {0.05f, 0.74f, 0.3f, 0.86f}, accent), 0.05) << "the headline";
}
