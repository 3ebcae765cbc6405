// Labels drawn by components in their overlay callback land in their screen rectangle.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/ui/OverlayText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace kz;

namespace {
// The label's rectangle counts from the top left of the screen, unlike the bottom-up element
// rectangles of a canvas.
struct Caption : Component {
    void onOverlayDraw() override {
        drawOverlayLabel({20, 20, 300, 60}, "Merhaba Dünya ğüşiöç", 32, {1, 1, 1, 1});
    }
};
KZ_REGISTER_COMPONENT(Caption);
}  // namespace

TEST(OverlayText, AComponentsLabelIsDrawnInItsRectangleOnly) {
    const char* d = std::getenv("DISPLAY");
    // The test needs a real window, so a machine without a display skips it instead of failing.
    if (!d || !*d) GTEST_SKIP() << "no display (run under xvfb-run)";
    Engine engine;
    InputSystem input;
    engine.addSystem(&input);
    WindowOptions o;
    o.width = 400;
    o.height = 200;
    o.vsync = false;
    std::string error;
    auto window = Window::open(o, error);
    ASSERT_NE(window, nullptr) << error;
    engine.addSystem(window.get());
    GameObject& camObj = engine.world().create("Cam");
    camObj.setTag("MainCamera");
    auto* cam = camObj.addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    // On a black background bright pixels can come from the label alone.
    cam->backgroundColor = {0, 0, 0, 1};
    engine.world().create("Caption").addComponent<Caption>();
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(window->readFrame(px, w, h));
    // Rows come bottom-up; the label's rectangle is 20..320 x 20..80 from the top left.
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Turns a top-down y into the bottom-up row of the buffer, four bytes per pixel: y
                // = 0 reads row h - 1.
                const std::uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                // The three channels sum to at most 765, so just nearly white pixels count and the
                // dim edges of letters do not.
                if (p[0] + p[1] + p[2] > 600) ++n;
            }
        return n;
    };
    // The frame is measured by the size read back, which may differ from the 400 x 200 asked for;
    // an 800 x 400 frame gives a factor of 2.
    const float sx = static_cast<float>(w) / 400, sy = static_cast<float>(h) / 200;
    EXPECT_GT(bright(int(20 * sx), int(20 * sy), int(320 * sx), int(80 * sy)), 100) << "letters inside the rectangle";
    EXPECT_EQ(bright(0, int(100 * sy), w, h), 0) << "nothing below it";
    // The objects go while the window is still one of the engine's systems; then the window is
    // taken out before its owner in this function releases it.
    engine.world().destroyAll();
    engine.removeSystem(window.get());
}
