// The on-screen joystick driven through the UI's own routing: axes, clamp to the circle, the
// dead zone, release, touches and the class-wide active joystick.
#include "PackagesFixture.h"
#include "platform/packages/Joystick.h"
#include "platform/ui/Image.h"

using namespace kz;

// Builds a canvas with one stick and its knob, and drives them with pointer positions in pixels.
// Tests press, move and release around the stick's centre, then read the axes and the knob's
// place. Positions and sizes are chosen so that pixels divided by 150 give the axis value.
class JoystickTest : public test::PackagesWorld {
protected:
    JoystickTest() {
        GameObject& canvasObject = engine.world().create("Canvas");
        auto* canvas = canvasObject.addComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        GameObject& stick = engine.world().create("Joystick", &canvasObject.transform());
        auto* rt = stick.addComponent<RectTransform>();
        rt->sizeDelta = {300, 300};
        // The canvas centre is (960, 540), so the stick lies at (960 - 600, 540 - 300); half its
        // width of 300 is the radius.
        stick.transform().setLocalPosition({-600, -300, 0});  // centre at (360, 240) px, radius 150
        stick.addComponent<Image>();
        GameObject& knob = engine.world().create("Knob", &stick.transform());
        knobRect = knob.addComponent<RectTransform>();
        knobRect->sizeDelta = {100, 100};
        knob.addComponent<Image>();
        joystick = stick.addComponent<Joystick>();
        joystick->handle = Ref<RectTransform>(knobRect);
        frames(1);
    }
    // Turns an offset from the stick's centre into a screen position; positive y is up.
    Vec2 at(float dx, float dy) const { return centre + Vec2{dx, dy}; }

    const Vec2 centre{360, 240};
    Joystick* joystick = nullptr;
    RectTransform* knobRect = nullptr;
};

TEST_F(JoystickTest, AxesFollowTheFingerAsAFractionOfTheRadius) {
    press(at(75, 0));
    EXPECT_NEAR(joystick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), 0.f, 1e-5f);
    EXPECT_TRUE(joystick->isHeld());
    // -30 / 150 = -0.2 and -120 / 150 = -0.8, while the knob moves by the plain pixel offset.
    moveTo(at(-30, -120));
    EXPECT_NEAR(joystick->Horizontal(), -0.2f, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), -0.8f, 1e-5f);
    EXPECT_NEAR(knobRect->anchoredPosition().x, -30, 1e-3f);
    EXPECT_NEAR(knobRect->anchoredPosition().y, -120, 1e-3f);
}

TEST_F(JoystickTest, TheKnobIsHeldInsideTheCircle) {
    press(at(0, 0));
    moveTo(at(600, 600));  // far outside, up and right
    // The offset is shortened to the radius along its own direction, so both axes read √0.5, about
    // 0.707. Clamping each axis by itself would give 1 and 1 and put the knob outside the circle.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(joystick->Horizontal(), h, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), h, 1e-5f);
    EXPECT_NEAR(glm::length(knobRect->anchoredPosition()), 150, 1e-2f);
    // The finger is far outside the stick's rectangle, but the drag begun on it goes on.
    moveTo(at(-900, 0));
    EXPECT_FLOAT_EQ(joystick->Horizontal(), -1);
    EXPECT_FLOAT_EQ(joystick->Vertical(), 0);
}

TEST_F(JoystickTest, SmallDeflectionsInsideTheDeadZoneReadZero) {
    // The distances below are chosen for this default, so the test stops here if it changes.
    ASSERT_FLOAT_EQ(joystick->deadZone, 0.1f);
    // The dead zone is measured on the length of the offset: √(10² + 5²) is about 11.2, and 11.2 /
    // 150 is about 0.075.
    press(at(10, 5));  // 0.075 of the radius
    EXPECT_EQ(joystick->Horizontal(), 0);
    EXPECT_EQ(joystick->Vertical(), 0);
    EXPECT_NEAR(knobRect->anchoredPosition().x, 10, 1e-3f);  // the knob still shows it
    moveTo(at(0, 20));  // 0.133: past the dead zone, read as it is
    EXPECT_EQ(joystick->Horizontal(), 0);
    // The value is not stretched to start from zero at the edge of the dead zone; that would give
    // about 0.037 instead of 0.133.
    EXPECT_NEAR(joystick->Vertical(), 20.f / 150.f, 1e-5f);
}

TEST_F(JoystickTest, ReleaseReturnsToCentre) {
    press(at(100, 100));
    EXPECT_GT(joystick->Horizontal(), 0);
    release();
    EXPECT_EQ(joystick->Horizontal(), 0);
    EXPECT_EQ(joystick->Vertical(), 0);
    EXPECT_EQ(knobRect->anchoredPosition(), Vec2(0, 0));
    EXPECT_FALSE(joystick->isHeld());
    moveTo(at(50, 0));  // moving without a press does nothing
    EXPECT_EQ(joystick->Horizontal(), 0);
}

TEST_F(JoystickTest, ATouchDragsItToo) {
    // The same finger id is used from start to end, as it ties the moves and the release to the
    // touch that began on the stick.
    touch(3, at(0, 0), Touch::Phase::Began);
    touch(3, at(0, 150), Touch::Phase::Moved);
    EXPECT_NEAR(joystick->Vertical(), 1, 1e-5f);
    touch(3, at(-75, 0), Touch::Phase::Moved);
    EXPECT_NEAR(joystick->Horizontal(), -0.5f, 1e-5f);
    EXPECT_NEAR(joystick->Vertical(), 0, 1e-5f);
    touch(3, at(-75, 0), Touch::Phase::Ended);
    EXPECT_EQ(joystick->Horizontal(), 0);
}

TEST_F(JoystickTest, APressOutsideTheCircleIsNotAJoystickDrag) {
    // Far from the stick. The move that follows does cross the circle, but a drag has to begin
    // with a press on it.
    press({1500, 900});
    moveTo(at(0, 100));
    EXPECT_EQ(joystick->Vertical(), 0);
    EXPECT_FALSE(joystick->isHeld());
}

TEST_F(JoystickTest, AxisOptionsAndTheActiveJoystick) {
    EXPECT_EQ(Joystick::active(), joystick);
    joystick->axisOptions = JoystickAxes::Horizontal;
    // 60 / 150 = 0.4 is read on the free axis; the 90 px upwards would be 0.6 but that axis is
    // switched off.
    press(at(60, 90));
    EXPECT_NEAR(joystick->Horizontal(), 0.4f, 1e-5f);
    EXPECT_EQ(joystick->Vertical(), 0);
    release();
    // Disabling the component gives up its place as the active joystick.
    joystick->setEnabled(false);
    EXPECT_EQ(Joystick::active(), nullptr);
}

TEST_F(JoystickTest, AFloatingJoystickCentresWhereTheFingerLands) {
    // A wide touch area with the circle as a child.
    GameObject& area = engine.world().create("Area", &engine.world().find("Canvas")->transform());
    auto* art = area.addComponent<RectTransform>();
    art->sizeDelta = {800, 600};
    area.transform().setLocalPosition({400, 0, 0});  // x 960..1760, y 240..840 px
    GameObject& base = engine.world().create("Base", &area.transform());
    auto* baseRt = base.addComponent<RectTransform>();
    baseRt->sizeDelta = {200, 200};
    auto* j = area.addComponent<Joystick>();
    j->joystickType = JoystickType::Floating;
    // The radius comes from this circle, 100 px, and not from the much larger touch area.
    j->background = Ref<RectTransform>(baseRt);
    frames(1);
    // Inside the area but clear of the fixture's own stick, which covers x 210..510.
    press({1100, 300});
    EXPECT_EQ(j->Horizontal(), 0);  // the circle came to the finger
    // 50 px from where the finger landed, so 50 / 100 = 0.5.
    moveTo({1150, 300});
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-5f);
    release();
    // On release the circle goes back to its resting place in the area.
    EXPECT_EQ(baseRt->anchoredPosition(), Vec2(0, 0));
}
