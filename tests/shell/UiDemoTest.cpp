// The UI demo scene through the real program: a scripted click reaches the button's bound
// calls headless, and in a window the widgets and their texts are drawn.
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>

using namespace kz;
using kz::test::GameRun;
using kz::test::TempDir;

namespace {
const Json* component(const Json& dump, const std::string& path, const std::string& type) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path)
            for (const auto& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}
}  // namespace

TEST(UiDemo, AScriptedClickRunsTheButtonsBoundCalls) {
    TempDir dir;
    std::ofstream(dir.path() / "in.json") << R"({"events": [{"at": 0.5, "do": "click", "object": "Canvas/Button"}]})";
    GameRun r = test::runGame(dir, {"--scene", "UIDemo", "--seconds", "1", "--input", (dir.path() / "in.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Json* slider = component(r.dump, "Canvas/Slider", "Slider");
    const Json* high = component(r.dump, "Canvas/Quality/High", "Toggle");
    const Json* low = component(r.dump, "Canvas/Quality/Low", "Toggle");
    ASSERT_TRUE(slider && high && low);
    EXPECT_FLOAT_EQ((*slider)["fields"]["value"].get<float>(), 0.75f);
    EXPECT_EQ((*high)["fields"]["isOn"], true);
    EXPECT_EQ((*low)["fields"]["isOn"], false) << "the toggle group keeps one on";
    const Json* caption = component(r.dump, "Canvas/Dropdown/Caption", "Text");
    ASSERT_TRUE(caption);
    EXPECT_EQ((*caption)["fields"]["text"], "Stereo");
}

TEST(UiDemo, TheWindowShowsTheWidgetsAndTheirTexts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    TempDir dir;
    const auto shot = dir.path() / "ui.png";
    GameRun r = test::runGame(dir, {"--scene", "UIDemo", "--seconds", "1.5", "--screenshot", shot.string(), "--at", "1"},
                              /*headless=*/false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto png = Texture::loadFile(shot, error);
    ASSERT_TRUE(png) << error;
    const int w = png->width(), h = png->height();
    // Pixel rows are bottom-up; these points are in the 1920x1080 layout, scaled to the shot.
    auto at = [&](float x, float yFromTop) {
        return png->pixel(static_cast<int>(x / 1920 * w), h - 1 - static_cast<int>(yFromTop / 1080 * h));
    };
    const Color background = at(30, 1050);
    EXPECT_LT(background.r + background.g + background.b, 0.4f) << "the dark background";
    const Color button = at(960 - 500 - 150, 540 - 220);  // inside the button, left of its label
    EXPECT_GT(button.b, 0.6f) << "the primary button's blue";
    EXPECT_GT(button.b, button.r + 0.4f);
    const Color fill = at(960 + 300 - 330, 540 - 220);  // the slider's green fill near its start
    EXPECT_GT(fill.g, 0.7f);
    // The title's letters: bright pixels in its band, dark ones between the lines.
    int bright = 0;
    for (int x = 500; x < 1420; x += 2)
        for (int y = 60; y < 120; y += 2) {
            const Color c = at(static_cast<float>(x), static_cast<float>(y));
            if (c.r + c.g + c.b > 2.2f) ++bright;
        }
    EXPECT_GT(bright, 200) << "the title text is drawn";
}
