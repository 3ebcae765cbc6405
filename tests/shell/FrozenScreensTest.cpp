// The game's windows captured in a window while the game stands still (captures count unscaled
// time): the pause, result and game-over windows read clearly over a veiled game, with the
// pointer and the flight HUD gone; and the Mission 1 HUD in Turkish on a phone-shaped screen.
// Pixel rows of a capture are bottom-up; the points below are in screen pixels from the top.
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace kz;

namespace {

struct Shot {
    std::shared_ptr<Texture> png;
    Color at(int x, int yFromTop) const { return png->pixel(x, png->height() - 1 - yFromTop); }
    float luma(int x, int y) const {
        const Color c = at(x, y);
        return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    }
    // The brightest pixel of a box.
    float brightest(int x0, int y0, int x1, int y1) const {
        float m = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m = std::max(m, luma(x, y));
        return m;
    }
    float mean(int x0, int y0, int x1, int y1) const {
        double s = 0;
        int n = 0;
        for (int y = y0; y <= y1; y += 2)
            for (int x = x0; x <= x1; x += 2, ++n) s += luma(x, y);
        return static_cast<float>(s / n);
    }
    // How much of the virtual pointer's white ring (radius 30 px round the screen's centre,
    // where the pointer rests) shows: the share of directions with a white pixel on it.
    float pointerRing() const {
        const int cx = png->width() / 2, cy = png->height() / 2;
        int lit = 0, n = 0;
        for (int a = 0; a < 360; a += 6, ++n) {
            float m = 0;
            for (int r = 28; r <= 32; ++r)
                m = std::max(m, luma(cx + static_cast<int>(std::lround(r * std::cos(a * 0.0174533f))),
                                     cy + static_cast<int>(std::lround(r * std::sin(a * 0.0174533f)))));
            lit += m > 0.85f;
        }
        return static_cast<float>(lit) / static_cast<float>(n);
    }
};

Shot load(const std::filesystem::path& file) {
    std::string error;
    Shot s{Texture::loadFile(file, error)};
    EXPECT_TRUE(s.png) << error;
    return s;
}

test::GameRun play(const test::TempDir& dir, const std::string& script, std::vector<std::string> args) {
    {
        std::ofstream out(dir.path() / "input.json");
        out << script;
    }
    args.insert(args.end(), {"--scene", "Mission1", "--dt", "0.1", "--input", (dir.path() / "input.json").string(),
                             "--screenshot", (dir.path() / "shot.png").string()});
    return test::runGame(dir, args, false);
}

// The panel of the one style: a dark navy body.
bool panelBody(const Color& c) { return c.b > c.r + 0.05f && c.b > 0.12f && c.r < 0.2f && c.g < 0.25f; }

}  // namespace

TEST(FrozenScreens, ThePauseWindowOverAVeiledGameWithoutPointerOrHud) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto run = play(dir, R"({"events": [{"at": 10.5, "do": "keyPress", "key": "Escape"}]})",
                          {"--seconds", "11.7", "--at", "10.4,11.6"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.dump["timeScale"], 0);
    const Shot flying = load(dir.path() / "shot-1.png"), paused = load(dir.path() / "shot-2.png");
    ASSERT_TRUE(flying.png && paused.png);
    EXPECT_GT(flying.pointerRing(), 0.9f) << "in flight the pointer shows";
    EXPECT_LT(paused.pointerRing(), 0.3f) << "no pointer over the pause window";
    // The speed read-out (right of the centre) is bright in flight and gone under the window.
    EXPECT_GT(flying.brightest(990, 325, 1090, 360), 0.85f);
    EXPECT_LT(paused.brightest(990, 325, 1090, 360), 0.45f);
    EXPECT_LT(paused.mean(0, 400, 1279, 719), flying.mean(0, 400, 1279, 719) * 0.6f) << "the game behind is veiled";
    EXPECT_TRUE(panelBody(paused.at(640, 190))) << "the window's body, below its buttons";
    EXPECT_GT(paused.brightest(560, 40, 720, 75), 0.9f) << "its title";
}

TEST(FrozenScreens, TheResultWindowWithItsStars) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto run = play(dir, R"({"events": [{"at": 10.2, "do": "set", "object": "MissionCanvas/Sure", "component": "CountDown", "field": "timeLeft", "value": 1}]})",
                          {"--seconds", "13.5", "--at", "13.4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.dump["timeScale"], 0);
    EXPECT_EQ(run.dump["settings"]["Mission1Passed"]["value"], 1);
    const Shot won = load(dir.path() / "shot.png");
    ASSERT_TRUE(won.png);
    EXPECT_LT(won.pointerRing(), 0.3f) << "no pointer over the result";
    // Five gold stars in a row across the window's upper part.
    int gold = 0;
    for (int x = 400; x < 880; x += 2)
        for (int y = 270; y < 340; y += 2) {
            const Color c = won.at(x, y);
            gold += c.r > 0.7f && c.g > 0.5f && c.b < 0.35f;
        }
    EXPECT_GT(gold, 600) << "the stars";
    EXPECT_TRUE(panelBody(won.at(400, 450))) << "the window's body";
    EXPECT_LT(won.brightest(1000, 332, 1080, 356), 0.85f) << "no white speed read-out (the veil is lighter here)";
}

TEST(FrozenScreens, TheGameOverWindowAfterTheEarthIsLost) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto run = play(dir, R"({"events": [{"at": 10.5, "do": "call", "object": "Dunya", "component": "PlayerHealth", "operation": "ChangeHealth2", "arg": 1000}]})",
                          {"--seconds", "16.5", "--at", "16.4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.dump["timeScale"], 0);
    const Shot lost = load(dir.path() / "shot.png");
    ASSERT_TRUE(lost.png);
    EXPECT_LT(lost.pointerRing(), 0.3f) << "no pointer over the game-over window";
    int coral = 0;  // the title
    for (int x = 480; x < 800; x += 2)
        for (int y = 220; y < 275; y += 2) {
            const Color c = lost.at(x, y);
            coral += c.r > 0.7f && c.g < 0.6f && c.b < 0.55f;
        }
    EXPECT_GT(coral, 60) << "the red title";
    EXPECT_TRUE(panelBody(lost.at(400, 420))) << "the window's body";
    EXPECT_LT(lost.brightest(990, 325, 1090, 360), 0.45f) << "no speed read-out";
}

TEST(FrozenScreens, TheMission1HudInTurkishOnAPhone) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto run = play(dir, R"({"events": []})", {"--seconds", "12.6", "--at", "12.5", "--lang", "tr", "--size", "2340x1080"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Shot hud = load(dir.path() / "shot.png");
    ASSERT_TRUE(hud.png);
    ASSERT_EQ(hud.png->width(), 2340);
    EXPECT_GT(hud.pointerRing(), 0.9f) << "the pointer in flight";
    // Nothing is cut at the screen's edges: the outermost columns and rows hold no text.
    EXPECT_LT(hud.brightest(0, 60, 3, 1020), 0.6f) << "left edge";
    EXPECT_LT(hud.brightest(2336, 60, 2339, 1020), 0.6f) << "right edge";
    // The score in gold at the top left, the fire button red at the bottom right.
    int gold = 0;
    for (int x = 30; x < 200; ++x)
        for (int y = 140; y < 180; ++y) {
            const Color c = hud.at(x, y);
            gold += c.r > 0.8f && c.g > 0.6f && c.b < 0.5f;
        }
    EXPECT_GT(gold, 40) << "the score";
    const Color fire = hud.at(1677, 950);  // the fire button, below its caption
    EXPECT_GT(fire.r, 0.45f);
    EXPECT_GT(fire.r, fire.g + 0.25f);
    for (const auto& o : run.dump["objects"]) {
        if (o["path"] == "MissionCanvas/Gizlenecekler/Score")
            for (const auto& c : o["components"])
                if (c["type"] == "Text") EXPECT_EQ(c["fields"]["text"], "Skor: 0");
    }
}
