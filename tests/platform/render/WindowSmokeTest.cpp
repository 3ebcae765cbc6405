// The one windowed test: a real window and GL context, a frame drawn, read back and written
// as a screenshot. Runs only where a display is available (Xvfb in CI:
// xvfb-run -a -s "-screen 0 1280x720x24" ctest ...); skipped otherwise.
#include "RenderTestSupport.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Overlay.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string_view>

using namespace kz;

class WindowSmokeTest : public kztest::WindowedRenderFixture {};

TEST_F(WindowSmokeTest, ScreenshotShowsTheSceneColours) {
    if (!kztest::displayAvailable()) GTEST_SKIP() << "no DISPLAY: the windowed smoke test needs one (xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_FALSE(Window::isHeadless());
    EXPECT_EQ(Screen::width(), window->drawableWidth());

    // A blue background and an unlit red cube filling the middle of the view.
    GameObject& camObj = world().create("Cam");
    camObj.setTag("MainCamera");
    auto* cam = camObj.addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    GameObject& cube = world().create("Cube");
    cube.transform().setPosition({0, 0, 3});
    auto* r = cube.addComponent<MeshRenderer>();
    r->mesh = Mesh::primitive("cube");
    r->material() = Material("unlit");
    r->material().setColor({1, 0, 0, 1});
    // A lit white sphere at the right edge: it must be lit on its left (the light's side).
    GameObject& ball = world().create("Ball");
    ball.transform().setPosition({2.2f, 0, 4});
    auto* br = ball.addComponent<MeshRenderer>();
    br->mesh = Mesh::primitive("sphere");
    GameObject& sun = world().create("Sun");
    sun.transform().setEulerAngles({0, 90, 0});  // shines along +X: lights faces turned to -X
    auto* light = sun.addComponent<Light>();
    light->lightType = LightType::Directional;
    RenderSettings::setAmbient({0, 0, 0, 1});

    const auto file = std::filesystem::temp_directory_path() / ("kz-window-smoke-" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(file);
    window->requestScreenshot(file, 0);
    // A textured overlay picture, then plain rectangles: the plain ones may share its draw, but
    // must show their own colour, not the picture.
    std::string texErr;
    std::vector<std::uint8_t> magentaPixels;
    for (int p = 0; p < 4; ++p) magentaPixels.insert(magentaPixels.end(), {255, 0, 255, 255});
    auto magenta = Texture::fromPixels(2, 2, magentaPixels, "magenta", texErr);
    ASSERT_NE(magenta, nullptr) << texErr;
    for (int i = 0; i < 3; ++i) {
        // Overlay rectangles have their origin at the top left, y downward.
        OverlayPainter::drawTexture({60, 10, 40, 30}, magenta.get());
        OverlayPainter::drawRect({10, 10, 40, 30}, {0, 1, 0, 1});
        OverlayPainter::drawRect({-500, 10, 40, 30}, {1, 1, 1, 1});  // wholly off screen
        engine.frame(1.0 / 60);
    }
    EXPECT_TRUE(window->screenshotTaken());

    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(window->readFrame(px, w, h));
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(w / 2, h / 2), (std::array<int, 3>{255, 0, 0}));  // the cube
    EXPECT_EQ(at(2, 2), (std::array<int, 3>{0, 0, 255}));          // the background
    EXPECT_EQ(at(30, h - 1 - 25), (std::array<int, 3>{0, 255, 0})); // the overlay, near the top left
    EXPECT_EQ(at(80, h - 1 - 25), (std::array<int, 3>{255, 0, 255})); // the overlay picture beside it
    EXPECT_EQ(at(30, 25), (std::array<int, 3>{0, 0, 255}));

    // The screenshot file holds the same picture (not blank: two colours where they belong).
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string err;
    auto shot = Texture::loadFile(file, err);
    ASSERT_NE(shot, nullptr) << err;
    EXPECT_EQ(shot->width(), w);
    EXPECT_EQ(shot->height(), h);
    const Color centre = shot->pixel(w / 2, h / 2), corner = shot->pixel(2, h - 3);
    EXPECT_GT(centre.r, 0.99f);
    EXPECT_LT(centre.b, 0.01f);
    EXPECT_GT(corner.b, 0.99f);
    EXPECT_LT(corner.r, 0.01f);
    // The ball: the screen point of its left side is lit, its right side dark.
    const Vec3 left = cam->worldToScreenPoint(ball.transform().position() + Vec3(-0.35f, 0, 0));
    const Vec3 right = cam->worldToScreenPoint(ball.transform().position() + Vec3(0.35f, 0, 0));
    const auto l = at(static_cast<int>(left.x), static_cast<int>(left.y));
    const auto rr = at(static_cast<int>(right.x), static_cast<int>(right.y));
    EXPECT_GT(l[0], 100);
    EXPECT_LT(rr[0], 30);

    engine.removeSystem(window.get());
    window.reset();
    EXPECT_TRUE(Window::isHeadless());
}
