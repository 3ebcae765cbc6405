// Where elements land on screen: anchors, pivots, offsets and the canvas scale.
#include "UiFixture.h"
#include "platform/ui/UiLayout.h"

using namespace kz;

// Expected rectangles are worked out by hand in screen pixels, with x to the right and y upwards
// from the bottom left corner.
class Layout : public test::UiWorld {};

TEST_F(Layout, CanvasScalesFromItsReferenceResolution) {
    struct Case {
        int w, h;
        float match;
        float scale;
    } cases[] = {
        {1920, 1080, 0.5f, 1.f},  {960, 540, 0.5f, 0.5f},   {3840, 2160, 0.f, 2.f},
        // A tall phone: width decides at 0, height at 1, the geometric mean halfway.
        {1080, 2340, 0.f, 0.5625f}, {1080, 2340, 1.f, 2.1666667f}, {1080, 2340, 0.5f, 1.1039f},
    };
    for (const auto& c : cases) {
        Screen::setSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        // Matching 0.5 on the 1080 x 2340 screen gives sqrt(0.5625 * 2.1667) = 1.1039, not the
        // plain average 1.3646.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3) << c.w << "x" << c.h << " match " << c.match;
        const UiRect r = canvas->rect();
        // The canvas rectangle is in canvas units, so multiplying it by the scale must give the
        // screen back: at 960 x 540 it is 1920 x 1080 units at 0.5.
        EXPECT_NEAR(r.w * canvas->scaleFactor(), static_cast<float>(c.w), 1e-2);
        EXPECT_NEAR(r.h * canvas->scaleFactor(), static_cast<float>(c.h), 1e-2);
    }
}

TEST_F(Layout, AnchorsPivotAndOffsetPlaceTheRectangleAtTwoScreenSizes) {
    GameObject& centred = element("Centred", {0, 0}, {200, 100});
    GameObject& corner = element("TopRight", {-20, -10}, {100, 50}, nullptr, {1, 1});
    // The offset places the pivot, so here the top right corner lands at 1920 - 20, 1080 - 10 and
    // the rectangle starts at 1800, 1020.
    corner.getComponent<RectTransform>()->pivot = {1, 1};
    GameObject& stretched = element("Bar", {0, 0}, {-40, 20}, nullptr, {0, 0});
    auto* bar = stretched.getComponent<RectTransform>();
    // With the anchors apart the size is added to the span between them: 1920 - 40 = 1880 wide,
    // centred, so it starts at 20.
    bar->anchorMax = {1, 0};
    bar->pivot = {0.5f, 0};
    GameObject& child = element("Child", {10, 0}, {50, 50}, &centred, {0, 0.5f});

    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{960, 540}}) {
        Screen::setSize(w, h);
        // Both sizes are 16:9, so the width ratio alone is the canvas scale, whatever the match
        // value.
        const float s = static_cast<float>(w) / 1920.f;
        EXPECT_EQ(*screenRectOf(centred), (UiRect{860 * s, 490 * s, 200 * s, 100 * s}));
        EXPECT_EQ(*screenRectOf(corner), (UiRect{1800 * s, 1020 * s, 100 * s, 50 * s}));
        EXPECT_EQ(*screenRectOf(stretched), (UiRect{20 * s, 0, 1880 * s, 20 * s}));
        // Anchored to the left middle of its parent, pivot in its own middle, 10 to the right.
        EXPECT_EQ(*screenRectOf(child), (UiRect{(860 + 10 - 25) * s, (540 - 25) * s, 50 * s, 50 * s}));
    }
}

TEST_F(Layout, AWindowIsShownByMovingItToLocalZero) {
    GameObject& window = element("Window", {0, 330}, {800, 600});
    window.transform().setLocalPosition({0, 1500, 0});  // parked off screen
    const UiRect off = *screenRectOf(window);
    EXPECT_GT(off.y, 1080.f);
    window.transform().setLocalPosition({0, 0, 0});
    // The local position replaces the 330 given at creation: 960 - 400 = 560 and 540 - 300 = 240.
    EXPECT_EQ(*screenRectOf(window), (UiRect{560, 240, 800, 600}));
    EXPECT_EQ(window.getComponent<RectTransform>()->anchoredPosition(), Vec2(0, 0));
}

TEST_F(Layout, ScaleShrinksAroundThePivotAndElementsOffACanvasHaveNoRectangle) {
    GameObject& e = element("E", {0, 0}, {200, 100});
    e.transform().setLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(*screenRectOf(e), (UiRect{910, 515, 100, 50}));
    GameObject& loose = engine.world().create("Loose");
    EXPECT_FALSE(screenRectOf(loose).has_value());
}
