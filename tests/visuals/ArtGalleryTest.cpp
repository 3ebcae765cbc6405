// The art gallery scene in a window: every model is drawn in its cell.
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cstdlib>

using namespace kz;

TEST(ArtGallery, EveryCellShowsItsModel) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    test::TempDir dir;
    const auto shot = dir.path() / "gallery.png";
    test::GameRun r = test::runGame(
        dir, {"--scene", "ArtGallery", "--seconds", "1.2", "--screenshot", shot.string(), "--at", "1"}, false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto png = Texture::loadFile(shot, error);
    ASSERT_TRUE(png) << error;
    // The models sit in a 5 x 4 grid in the middle of the picture; each cell must hold lit
    // pixels clearly brighter than the dark sky.
    const int w = png->width(), h = png->height();
    int cells = 0;
    for (const auto& o : r.dump["objects"]) {
        if (o["path"].get<std::string>().find('/') != std::string::npos) continue;
        bool model = false;
        for (const auto& c : o["components"]) model = model || c["type"] == "rotation2";
        if (model) ++cells;
    }
    EXPECT_EQ(cells, 20) << "one turntable per mesh of the kit";
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            const int cx = w / 2 + (col - 2) * w * 168 / 1280, cy = h / 2 + (row * 2 - 3) * h * 84 / 720;
            int lit = 0;
            for (int dy = -30; dy <= 30; dy += 2)
                for (int dx = -50; dx <= 50; dx += 2) {
                    const Color c = png->pixel(cx + dx * w / 1280, h - 1 - (cy + dy * h / 720));
                    if (c.r + c.g + c.b > 0.6f) ++lit;
                }
            EXPECT_GT(lit, 8) << "cell row " << row << " column " << col;
        }
}
