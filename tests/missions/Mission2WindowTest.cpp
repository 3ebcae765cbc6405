// Mission 2 in a window: the base under the ship at the start, and the absorber ahead with its
// dark and red blasts and the scanner's pulses once the ship is inside its field (the ship held
// at full thrust from the end of the briefing).
#include "platform/render/Texture.h"
#include "support/PictureShare.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

using test::Box;
using test::share;

TEST(Mission2Window, ShowsTheBaseAndThenTheAbsorberWithItsEffects) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    {
        std::ofstream script(dir.path() / "input.json");
        script << R"({"events": [{"at": 10.2, "do": "keyDown", "key": "W"}]})";
    }
    const auto shot = dir.path() / "shot.png";
    test::GameRun r = test::runGame(dir,
                                    {"--scene", "Mission2", "--size", "960x540", "--dt", "0.05", "--seconds", "27.2",
                                     "--input", (dir.path() / "input.json").string(), "--screenshot", shot.string(),
                                     "--at", "11,27"},
                                    false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto start = Texture::loadFile(dir.path() / "shot-1.png", error);
    ASSERT_TRUE(start) << error;
    auto field = Texture::loadFile(dir.path() / "shot-2.png", error);
    ASSERT_TRUE(field) << error;

    // The destroyer's pale hull fills the lower left of the view beside the ship.
    const float hull = share(*start, {0.27f, 0.6f, 0.4f, 0.77f}, [](Color c) {
        return c.b > 0.55f && c.r > 0.4f && std::abs(c.r - c.g) < 0.2f && c.b >= c.r;
    });
    EXPECT_GT(hull, 0.4f) << "the base is not under the ship";

    // Inside the field the absorber ahead glows violet and red, and the scan has begun.
    const Box ahead{0.4f, 0.22f, 0.6f, 0.55f};
    const float violet = share(*field, ahead, [](Color c) { return c.b > 0.35f && c.r > 0.3f && c.g < 0.6f * std::min(c.r, c.b); });
    const float red = share(*field, ahead, [](Color c) { return c.r > 0.55f && c.g < 0.4f * c.r && c.r > 1.15f * c.b; });
    EXPECT_GT(violet, 0.08f) << "no absorber with its dark blast ahead";
    EXPECT_GT(red, 0.002f) << "no red blast at its core";
    EXPECT_EQ(r.dump["classValues"]["AbsorberKickBack"]["taslarUIAktif"], false);
    bool scanning = false;
    for (const auto& o : r.dump["objects"])
        if (o["path"] == "Scanner") scanning = o["active"].get<bool>();
    EXPECT_TRUE(scanning) << "the scanner shows inside the field";
}
