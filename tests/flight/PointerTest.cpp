// The virtual pointer: where it starts, its input sources, the dead zone and the return to the
// centre, and the clamp to the screen.
#include "FlightFixture.h"
#include "flight/CustomPointer.h"
#include "platform/packages/Joystick.h"
#include "platform/ui/Canvas.h"

using namespace kz;

namespace {

class PointerTest : public test::FlightWorld {
protected:
    CustomP& makePointer(bool mouse, bool gamepad = false, bool joystick = false) {
        GameObject& go = make("Main Camera");
        auto& p = add<CustomP>(go);
        p.use_mouse_input = mouse;
        p.use_gamepad_input = gamepad;
        p.use_joystick_input = joystick;
        p.deadzone_radius = 50;
        return p;
    }
    // The mouse moved by delta pixels in the next frame.
    void moveMouse(Vec2 delta) {
        next([delta] { Input::addMouseDelta(delta); });
        frames(1);
    }
    // "Mouse X" / "Mouse Y" read the movement at the input settings' sensitivity.
    static float mouseScale() {
        Input::reset();
        Input::addMouseDelta({100, 0});
        const float s = Input::getAxis("Mouse X") / 100;
        Input::reset();
        Input::setCursorLocked(true);
        return s;
    }
    void SetUp() override {
        // The mouse as a relative source: the cursor locked (and hidden) in relative mode.
        // (With the cursor showing, the pointer follows it: a test of its own below.)
        Input::setCursorLocked(true);
    }
};

}  // namespace

TEST_F(PointerTest, AFreshPointerStartsAtTheScreenCentreInWholePixels) {
    Screen::setSize(1281, 721);
    makePointer(true);
    EXPECT_EQ(CustomP::pointerPosition, Vec2(640, 360));
    EXPECT_EQ(CustomP::instance.get(), world().findObjectOfType<CustomP>());
    frames(1);
    const Vec4 square = CustomP::instance->deadzone_rect;
    EXPECT_EQ(square, Vec4(590, 310, 100, 100));
}

TEST_F(PointerTest, TheMouseMovesItAndTheScreenEdgesStopIt) {
    CustomP& p = makePointer(true);
    p.invert_y_axis = true;
    const float scale = mouseScale() * p.mouse_sensitivity_modifier;
    frames(1);
    moveMouse({10, 4});
    EXPECT_NEAR(CustomP::pointerPosition.x, 640 + 10 * scale, 1e-3f);
    EXPECT_NEAR(CustomP::pointerPosition.y, 360 - 4 * scale, 1e-3f) << "the vertical is inverted";
    struct Push {
        Vec2 delta;
        Vec2 stop;
    };
    for (const Push& push : {Push{{1e5f, -1e5f}, {1280, 720}}, Push{{-1e5f, 1e5f}, {0, 0}}}) {
        moveMouse(push.delta);
        EXPECT_EQ(CustomP::pointerPosition, push.stop);
    }
}

TEST_F(PointerTest, EachFramesMouseMovementCountsOnceWhateverTheStepsPerFrame) {
    CustomP& p = makePointer(true);
    const float scale = mouseScale() * p.mouse_sensitivity_modifier;
    frames(1);
    struct Pace {
        float step;  // physics step length
        int moves;   // frames, each moving the mouse 10 px right
    };
    for (const Pace& pace : {Pace{test::kFrame / 3, 4}, Pace{test::kFrame * 2.5f, 5}, Pace{test::kFrame, 3}}) {
        game.engine.time().fixedDeltaTime = pace.step;
        const float start = CustomP::pointerPosition.x;
        for (int i = 0; i < pace.moves; ++i) moveMouse({10, 0});
        frames(3);  // a frame without a step keeps its movement for the next step
        EXPECT_NEAR(CustomP::pointerPosition.x - start, pace.moves * 10 * scale, 1e-3f) << "step " << pace.step;
    }
}

TEST_F(PointerTest, WithTheCursorShowingItGoesWhereTheCursorGoes) {
    makePointer(true);
    Input::setCursorLocked(false);
    frames(2);
    EXPECT_EQ(CustomP::pointerPosition, Vec2(640, 360)) << "where the cursor rests before it moves says nothing";
    struct Move {
        Vec2 to;
        bool capturedByTheHud;
        Vec2 pointer;
    };
    const Move moves[] = {
        {{900, 200}, false, {900, 200}},  // under the cursor, whatever the sensitivity
        {{950, 210}, false, {950, 210}},
        {{300, 500}, true, {950, 210}},   // a drag the HUD took (the on-screen joystick) is not the pointer's
        {{310, 510}, false, {950, 210}},  // ... up to its release
        {{320, 520}, false, {320, 520}},
    };
    for (const Move& m : moves) {
        next([&m] {
            const Vec2 from = Input::mousePosition();
            Input::setMousePosition(m.to);
            Input::addMouseDelta(m.to - from);
            Input::setMouseButton(0, m.capturedByTheHud);
            if (m.capturedByTheHud) Input::captureMouseButton(0);
        });
        frames(1);
        EXPECT_EQ(CustomP::pointerPosition, m.pointer) << m.to.x << ", " << m.to.y;
    }
}

TEST_F(PointerTest, HalfAStickGivesAnEighthOfTheFullStep) {
    CustomP& p = makePointer(false, true);
    p.thumbstick_speed_modifier = 8;
    frames(1);
    const Vec2 start = CustomP::pointerPosition;
    Input::setAxisOverride("Horizontal", 1);
    Input::setAxisOverride("Vertical", -0.5f);
    frames(1);
    EXPECT_NEAR(CustomP::pointerPosition.x - start.x, 8, 1e-4f);
    EXPECT_NEAR(CustomP::pointerPosition.y - start.y, -1, 1e-4f) << "the sign of the deflection is kept";
}

TEST_F(PointerTest, EveryEnabledSourceMovesItAndAMouseAimDoesNotDriftBack) {
    CustomP& p = makePointer(true, true);
    p.pointer_returns_to_center = true;
    p.center_speed = 6;
    p.thumbstick_speed_modifier = 8;
    const float scale = mouseScale() * p.mouse_sensitivity_modifier;
    frames(1);
    // The mouse puts the pointer far off the dead zone; it stays there while the mouse rests.
    moveMouse({300, 0});
    const Vec2 aimed = CustomP::pointerPosition;
    EXPECT_NEAR(aimed.x, 640 + 300 * scale, 1e-3f);
    frames(30);
    EXPECT_EQ(CustomP::pointerPosition, aimed) << "a mouse pointer stays where the player put it";
    // The stick moves it too, in the same steps as the mouse, and hands it back to the pull.
    Input::setAxisOverride("Vertical", 1);
    next([] { Input::addMouseDelta({10, 0}); });
    frames(1);
    const float pull = 6 * test::kFrame;
    const Vec2 moved = aimed + Vec2(10 * scale, 8);
    EXPECT_NEAR(CustomP::pointerPosition.x, moved.x + (640 - moved.x) * pull, 1e-2f);
    EXPECT_NEAR(CustomP::pointerPosition.y, moved.y + (360 - moved.y) * pull, 1e-2f);
    Input::setAxisOverride("Vertical", std::nullopt);
    const Vec2 released = CustomP::pointerPosition;
    frames(1);
    EXPECT_LT(CustomP::pointerPosition.x, released.x) << "after the stick, the pointer drifts back";
}

TEST_F(PointerTest, TheOnScreenJoystickMovesItWhileItIsDeflected) {
    GameObject& canvasObject = make("Canvas");
    add<Canvas>(canvasObject).referenceResolution = {1280, 720};
    GameObject& stick = element("Joystick", canvasObject, {200, 200});
    stick.transform().setLocalPosition({-400, -200, 0});  // centre at (240, 160) px, radius 100
    add<Joystick>(stick);
    CustomP& p = makePointer(false, false, true);
    p.mouse_sensitivity_modifier = 13;
    frames(1);
    next([] {
        Input::setMousePosition({240, 160});
        Input::setMouseButton(0, true);
    });
    frames(1);
    next([] { Input::setMousePosition({340, 160}); });  // full deflection to the right
    frames(1);
    const Vec2 held = CustomP::pointerPosition;
    frames(4);
    EXPECT_NEAR(CustomP::pointerPosition.x - held.x, 4 * 13, 1e-3f);
    EXPECT_EQ(CustomP::pointerPosition.y, held.y);
    next([] { Input::setMouseButton(0, false); });
    frames(1);
    const Vec2 released = CustomP::pointerPosition;
    frames(2);
    EXPECT_EQ(CustomP::pointerPosition, released) << "a released stick reads 0";
}

TEST_F(PointerTest, AJoystickSourceWithoutAJoystickAddsNothing) {
    makePointer(false, false, true);
    Input::setAxisOverride("Horizontal", 1);  // the game pad is not the chosen source
    frames(2);
    EXPECT_EQ(CustomP::pointerPosition, Vec2(640, 360));
}

TEST_F(PointerTest, OutsideTheDeadZoneItSnapsBackWhileTheStickRests) {
    CustomP& p = makePointer(false, false, true);
    p.pointer_returns_to_center = true;
    p.instant_snapping = true;
    frames(1);
    struct Spot {
        Vec2 at;
        Vec2 after;
    };
    // The square runs from 590 to 690 and 310 to 410, with its left and bottom edges inside.
    const Spot spots[] = {
        {{600, 400}, {600, 400}},  // inside: stays
        {{590, 310}, {590, 310}},  // on the left and bottom edges: inside
        {{690, 360}, {640, 360}},  // on the right edge: outside, back to the centre
        {{640, 410}, {640, 360}},  // on the top edge: outside
        {{100, 700}, {640, 360}},
    };
    for (const Spot& s : spots) {
        CustomP::pointerPosition = s.at;
        frames(1);
        EXPECT_EQ(CustomP::pointerPosition, s.after) << s.at.x << ", " << s.at.y;
    }
    // A stick off its rest point makes the return gradual.
    Input::setAxisOverride("Horizontal", 0.001f);
    CustomP::pointerPosition = {1040, 360};
    frames(1);
    const float t = p.center_speed * test::kFrame;
    EXPECT_NEAR(CustomP::pointerPosition.x, 1040 + (640 - 1040) * t, 0.01f);
}

TEST_F(PointerTest, WithoutSnappingItDriftsBackAtTheCentreSpeed) {
    CustomP& p = makePointer(true);
    p.pointer_returns_to_center = true;
    p.center_speed = 6;
    frames(1);
    CustomP::pointerPosition = {1040, 60};
    frames(1);
    const float t = 6 * test::kFrame;
    EXPECT_NEAR(CustomP::pointerPosition.x, 1040 + (640 - 1040) * t, 0.01f);
    EXPECT_NEAR(CustomP::pointerPosition.y, 60 + (360 - 60) * t, 0.01f);
}

TEST_F(PointerTest, ASceneWithoutAnInputMethodSaysSoOnce) {
    log::Capture capture;
    makePointer(false);
    frames(3);
    int errors = 0;
    for (const LogLine& l : capture.lines())
        if (l.level == LogLevel::Error && l.text.find("No input method is selected") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(PointerTest, TheJoystickControllersPointerMovesEachFrameAndHidesTheCursor) {
    log::Capture capture;
    GameObject& go = make("Main Camera");
    auto& p = add<CustomPointer>(go);
    p.use_mouse_input = true;
    const float scale = mouseScale() * p.mouse_sensitivity_modifier;
    frames(1);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "No texture is set for the pointer"));
    EXPECT_FALSE(Input::cursorVisible());
    EXPECT_TRUE(Input::cursorLocked());
    moveMouse({-10, 0});
    EXPECT_NEAR(CustomPointer::pointerPosition.x, 640 - 10 * scale, 1e-3f);
}
