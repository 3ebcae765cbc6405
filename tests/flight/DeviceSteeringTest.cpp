// Steering follows the device the player used last: a finger shows the on-screen joystick and
// silences the mouse, the pad's sticks steer and hide the joystick, the mouse takes over again
// when it moves; the cursor passing over a HUD button does not steer; a steering source pinned
// in the settings decides instead.
#include "FlightFixture.h"
#include "flight/ControlSettings.h"
#include "flight/TouchControls.h"
#include "platform/packages/Joystick.h"


using namespace kz;

namespace {

// Drives the pointer with simulated mouse, touch and pad input on a 1280 × 720 canvas that holds
// one joystick and one button. The constructor only adds the components and runs no frame, so a
// test can still store a setting before they start. The helpers queue input with next() and then
// run a frame, because queued input is delivered in that frame's poll.
class DeviceSteering : public test::FlightWorld {
protected:
    DeviceSteering() {
        GameObject& canvasObject = make("GemiCanvas");
        add<Canvas>(canvasObject).referenceResolution = {1280, 720};
        joystick = &element("Joystick", canvasObject, {200, 200});
        joystick->transform().setLocalPosition({-400, -200, 0});  // centre at (240, 160) px
        add<Joystick>(*joystick);
        button = &element("N2O_Button", canvasObject, {100, 100});
        button->transform().setLocalPosition({500, 0, 0});  // (1040..1240, 310..410) px
        add<Image>(*button);
        add<Button>(*button);
        add<TouchControls>(canvasObject).controls = {Ref(joystick)};
        GameObject& cam = make("Main Camera");
        pointer = &add<CustomP>(cam);
        // All three sources are allowed, so the device in use decides which one steers, not a flag
        // that is off.
        pointer->use_mouse_input = pointer->use_joystick_input = pointer->use_gamepad_input = true;
        pointer->thumbstick_speed_modifier = 8;
        Input::setCursorLocked(false);
    }
    // Moves the cursor and reports the matching movement in the same poll. The delta is measured
    // from the position at poll time: from (700, 400) to (800, 420) it is (100, 20). A new
    // position without a delta does not count as using the mouse.
    void mouseTo(Vec2 to) {
        next([to] {
            const Vec2 from = Input::mousePosition();
            Input::setMousePosition(to);
            Input::addMouseDelta(to - from);
        });
        frames(1);
    }
    // A tap takes three frames, so that the finger going down, lifting and being gone are each
    // polled once. The last step empties the touch list before the checks that follow.
    void tap(Vec2 at) {
        next([at] { Input::setTouches({Touch{0, at, Vec2(0), Touch::Phase::Began}}); });
        frames(1);
        next([at] { Input::setTouches({Touch{0, at, Vec2(0), Touch::Phase::Ended}}); });
        frames(1);
        next([] { Input::setTouches({}); });
        frames(1);
    }

    GameObject* joystick = nullptr;
    GameObject* button = nullptr;
    CustomP* pointer = nullptr;
};

TEST_F(DeviceSteering, TheLastDeviceUsedSteersAndTheJoystickShowsForFingersOnly) {
    frames(2);
    EXPECT_FALSE(joystick->activeSelf()) << "a desktop player starts with the mouse: no on-screen joystick";
    mouseTo({700, 400});
    mouseTo({800, 420});
    EXPECT_EQ(CustomP::pointerPosition, Vec2(800, 420)) << "the mouse steers";

    tap({600, 600});
    EXPECT_EQ(Input::lastDevice(), InputDevice::Touch);
    EXPECT_TRUE(joystick->activeSelf()) << "a finger brings the joystick";
    const Vec2 afterTap = CustomP::pointerPosition;
    next([] { Input::setMousePosition({100, 100}); });  // a resting cursor warped away (no movement)
    frames(2);
    EXPECT_EQ(CustomP::pointerPosition, afterTap) << "the mouse is not the device in use";

    Input::setPadAxis(PadAxis::LeftX, 1);  // the pad's stick, past half way
    frames(1);
    // Centred again after one frame, so that a deflected stick does not compete with the mouse
    // moves below.
    Input::setPadAxis(PadAxis::LeftX, 0);
    EXPECT_EQ(Input::lastDevice(), InputDevice::GamePad);
    EXPECT_FALSE(joystick->activeSelf()) << "the pad hides the joystick again";
    EXPECT_GT(CustomP::pointerPosition.x, afterTap.x) << "the pad's stick steers";

    mouseTo({500, 300});
    mouseTo({520, 310});
    EXPECT_EQ(Input::lastDevice(), InputDevice::KeyboardMouse);
    EXPECT_EQ(CustomP::pointerPosition, Vec2(520, 310)) << "the mouse takes over when it moves";
}

TEST_F(DeviceSteering, TheCursorOnItsWayToAHudButtonDoesNotSteer) {
    frames(2);
    mouseTo({900, 300});
    mouseTo({910, 300});
    // Stops the test on failure, because the next check compares with this same point and would
    // prove nothing if the pointer had never reached it.
    ASSERT_EQ(CustomP::pointerPosition, Vec2(910, 300));
    // This is the button's centre: the screen centre (640, 360) plus its local offset (500, 0).
    mouseTo({1140, 360});  // over the nitro button
    EXPECT_EQ(CustomP::pointerPosition, Vec2(910, 300)) << "over a button the pointer waits";
    mouseTo({1000, 200});  // off it again
    EXPECT_EQ(CustomP::pointerPosition, Vec2(1000, 200));
}

// The name becomes the suffix of the test's name, so it must be unique and use only letters,
// digits and underscores.
struct PinCase {
    const char* name;
    SteeringSource pinned;
    bool joystickShown;
};

class PinnedSteering : public DeviceSteering, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinnedSteering, ThePinnedSourceDecidesWhatShows) {
    // Stored before any frame has run, so the choice is already there when the components start.
    storeControl(controlLayout().steering, static_cast<float>(GetParam().pinned));
    frames(2);
    EXPECT_EQ(joystick->activeSelf(), GetParam().joystickShown);
    tap({600, 600});
    EXPECT_EQ(joystick->activeSelf(), GetParam().joystickShown) << "a finger changes nothing once pinned";
}

INSTANTIATE_TEST_SUITE_P(Settings, PinnedSteering,
                         ::testing::Values(PinCase{"joystick", SteeringSource::Joystick, true},
                                           PinCase{"pointer", SteeringSource::Pointer, false},
                                           PinCase{"pad", SteeringSource::Pad, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
