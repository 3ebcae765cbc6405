// Mission 3 in a window: at the end of the briefing the shield glows ahead with the towers'
// beams running into it; with the towers brought down (their Die, so that the run does not
// hang on the aim) and the ship held at full thrust, it reaches the portal once the shield is
// gone, and the victory view shows it dissolving: the hull with its glowing edge at first,
// little of it three seconds later.
#include "platform/render/Texture.h"
#include "support/PictureShare.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;

using test::Box;
using test::share;

TEST(Mission3Window, ShowsTheShieldWithTheTowersBeamsAndThenTheShipDissolvingInThePortal) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    {
        std::ofstream script(dir.path() / "input.json");
        script << R"({"events": [
          {"at": 10.6, "do": "call", "object": "Kule1", "component": "HealthAstroid", "operation": "Die"},
          {"at": 10.7, "do": "call", "object": "Kule2", "component": "HealthAstroid", "operation": "Die"},
          {"at": 10.8, "do": "call", "object": "Kule3", "component": "HealthAstroid", "operation": "Die"},
          {"at": 10.9, "do": "keyDown", "key": "W"}]})";
    }
    const auto shot = dir.path() / "shot.png";
    test::GameRun r = test::runGame(dir,
                                    {"--scene", "Mission3", "--size", "960x540", "--dt", "0.05", "--seconds", "33",
                                     "--input", (dir.path() / "input.json").string(), "--screenshot", shot.string(),
                                     "--at", "10.5,28.5,31.5"},
                                    false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto start = Texture::loadFile(dir.path() / "shot-1.png", error);
    ASSERT_TRUE(start) << error;
    auto entered = Texture::loadFile(dir.path() / "shot-2.png", error);
    ASSERT_TRUE(entered) << error;
    auto later = Texture::loadFile(dir.path() / "shot-3.png", error);
    ASSERT_TRUE(later) << error;

    // The shield's blue sphere ahead, and the first tower's beam running into it from the left.
    auto blue = [](Color c) { return c.b > 0.35f && c.b > c.r + 0.12f && c.g > 0.2f; };
    auto beam = [](Color c) { return c.b > 0.6f && c.g > 0.5f && c.r < 0.65f && c.b > c.r + 0.15f; };
    EXPECT_GT(share(*start, {0.45f, 0.27f, 0.55f, 0.42f}, blue), 0.25f) << "no shield ahead";
    EXPECT_GT(share(*start, {0.33f, 0.32f, 0.43f, 0.37f}, beam), 0.02f) << "no tower beam into the shield";

    // In the portal, seen from beside it with the portal ahead: the ship's pale hull and the
    // dissolve's violet edge on the left of the view; three seconds later most of it is gone.
    const Box ship{0.1f, 0.45f, 0.36f, 0.75f};
    auto hull = [](Color c) { return std::min({c.r, c.g, c.b}) > 0.5f && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.2f; };
    auto edge = [](Color c) { return c.b > 0.6f && c.r > 0.45f && c.g < 0.8f * c.b && c.r > c.g + 0.08f; };
    auto seen = [&](Color c) { return hull(c) || edge(c); };
    const float before = share(*entered, ship, seen), after = share(*later, ship, seen);
    EXPECT_GT(share(*entered, ship, edge), 0.01f) << "no dissolving edge on the ship";
    EXPECT_GT(before, 0.03f) << "the ship is not in the victory view";
    EXPECT_LT(after, 0.5f * before) << "the ship does not dissolve";

    bool won = false;
    for (const auto& e : r.events("settingsWrite")) won = won || (e["key"] == "Mission3Passed" && e["value"] == 1);
    EXPECT_TRUE(won) << "the portal wins the mission";
}
