// The joystick-driven ship controller and the minimal mover: how a joystick deflection becomes
// a steering position (centre, corners, other screen sizes), the speeds the thrust eases to, a
// deflection's pitch, yaw and bank, and the mover's rates.
#include "FlightFixture.h"
#include "flight/CustomPointer.h"
#include "flight/Player.h"
#include "flight/PlayerFC.h"
#include "platform/packages/Joystick.h"

using namespace kz;

namespace {

// Sets up a canvas with an on-screen joystick, a pointer and a ship, feeds mouse drags and axis
// overrides through whole frames, and compares yaw, pitch, bank and speed with values worked out
// by formula. The mapping cases need no such world and call the static steering function directly.
// In the joystick tests a drag becomes a deflection, then a screen position, and its offset from
// the centre, less the 20-pixel dead zone, becomes yaw and pitch. An axis override lasts across
// frames, so the tests that set one clear it afterwards.
struct MappingCase {
    // Becomes the end of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int width, height;
    Vec2 deflection;
    Vec2 position;
};

class JoystickMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(JoystickMapping, DeflectionTimesHalfTheScreenAroundItsCentre) {
    const MappingCase& c = GetParam();
    const Vec2 p = PlayerFC::steeringPosition(c.deflection, c.width, c.height);
    EXPECT_NEAR(p.x, c.position.x, 1e-3f);
    EXPECT_NEAR(p.y, c.position.y, 1e-3f);
}

// Half right and half down on 1280 × 720 gives 640 + 0.5 × 640 = 960 and 360 - 0.5 × 360 = 180. A
// deflection of 3 is cut to 1 first, and 1281 / 2 is rounded down to 640.
INSTANTIATE_TEST_SUITE_P(
    PlayerFC, JoystickMapping,
    ::testing::Values(MappingCase{"centre", 1280, 720, {0, 0}, {640, 360}},
                      MappingCase{"up_right_corner", 1280, 720, {1, 1}, {1280, 720}},
                      MappingCase{"down_left_corner", 1280, 720, {-1, -1}, {0, 0}},
                      MappingCase{"half_right_half_down", 1280, 720, {0.5f, -0.5f}, {960, 180}},
                      MappingCase{"past_the_rim_is_the_rim", 1280, 720, {3, 0}, {1280, 360}},
                      MappingCase{"phone_corner", 2340, 1080, {1, -1}, {2340, 0}},
                      MappingCase{"odd_size_whole_pixel_halves", 1281, 721, {0, 0}, {640, 360}}),
    [](const auto& info) { return std::string(info.param.name); });

class JoystickFlight : public test::FlightWorld {
protected:
    // The canvas's reference size matches the 1280 × 720 screen, so one layout unit is one pixel
    // here. The closing frame lets the components start before a test touches them.
    JoystickFlight() {
        GameObject& canvasObject = make("Canvas");
        add<Canvas>(canvasObject).referenceResolution = {1280, 720};
        GameObject& stickObject = element("Joystick", canvasObject, {200, 200});
        stickObject.transform().setLocalPosition({-400, -200, 0});  // centre at (240, 160) px, radius 100
        stick = &add<Joystick>(stickObject);
        GameObject& cam = make("Main Camera");
        cam.setTag("MainCamera");
        add<Camera>(cam);
        auto& pointer = add<CustomPointer>(cam);
        pointer.deadzone_radius = 20;
        pointer.use_gamepad_input = true;
        GameObject& s = make("Ship");
        auto& body = add<Rigidbody>(s);
        body.setUseGravity(false);
        model = &make("Model", &s);
        ship = &add<PlayerFC>(s);
        ship->actual_model = Ref(model);
        ship->joystick = Ref(stick);
        // The local reference hides the member of the same name, hence the explicit this.
        this->body = &body;
        frames(1);
    }
    // Takes an offset in pixels from the stick's centre, 100 being full deflection. The press and
    // the drag go in separate frames, so the stick is first grabbed at rest and then moved. The
    // button is still held on return.
    void deflect(Vec2 pixels) {
        next([] {
            Input::setMousePosition({240, 160});
            Input::setMouseButton(0, true);
        });
        frames(1);
        next([pixels] { Input::setMousePosition(Vec2{240, 160} + pixels); });
        frames(1);
    }

    Joystick* stick = nullptr;
    GameObject* model = nullptr;
    PlayerFC* ship = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(JoystickFlight, ThrustAtRestSettlesAtTheCruiseSpeedAndHeldApproachesTheAfterburner) {
    frames(240);
    EXPECT_NEAR(glm::length(body->velocity()), 20, 0.05f);
    EXPECT_FALSE(ship->afterburner_Active);
    Input::setAxisOverride("Thrust", 1);
    frames(1);
    EXPECT_TRUE(ship->afterburner_Active);
    const float v1 = glm::length(body->velocity());
    // Each step closes the same share of the gap that is left, so the speed nears its target
    // without overshooting; the 240-frame runs leave a remainder below the tolerance.
    EXPECT_NEAR(v1, 20 + (40 - 20) * 5 * test::kFrame, 0.05f) << "one step at the rate 5 × step time";
    frames(240);
    EXPECT_NEAR(glm::length(body->velocity()), 40, 0.05f);
    Input::setAxisOverride("Thrust", -1);
    frames(240);
    EXPECT_TRUE(ship->slow_Active);
    EXPECT_NEAR(glm::length(body->velocity()), 4, 0.05f);
    Input::setAxisOverride("Thrust", std::nullopt);
}

TEST_F(JoystickFlight, AFullDeflectionUpAndRightTurnsAtTheClampRaisesTheNoseAndBanks) {
    deflect({100, 100});  // to the rim, up and right
    // Dividing the limit by the strength gives back screen_clamp + 20 pixels, the most the yaw
    // offset may reach. The pitch check below has no such cap, so it holds only while that limit
    // is above about 235 pixels.
    const float limit = (ship->screen_clamp + 20) * ship->pitchYaw_strength;
    const float diagonal = std::sqrt(0.5f);  // the knob stays inside the circle
    EXPECT_NEAR(stick->Horizontal(), diagonal, 1e-3f);
    // At 1280 × 720 a 0.707 deflection is 452 px right and 254 px up from the centre.
    EXPECT_NEAR(ship->yaw, std::min(640 * diagonal - 20, limit / ship->pitchYaw_strength) * ship->pitchYaw_strength, 0.01f);
    EXPECT_NEAR(ship->pitch, -(360 * diagonal - 20) * ship->pitchYaw_strength, 0.01f) << "up raises the nose";
    frames(30);
    // Euler angles may come back as 0 to 360, so a right bank of 10° could read 350; the remainder
    // turns that into -10.
    const float bank = std::remainder(model->transform().localEulerAngles().z, 360.f);
    EXPECT_LT(bank, -0.5f) << "the model banks into a right turn";
    next([] { Input::setMouseButton(0, false); });
    frames(1);
    EXPECT_EQ(ship->yaw, 0);
    EXPECT_EQ(ship->pitch, 0);
}

TEST_F(JoystickFlight, AfterAResizeADeflectionStillMeansItsShareOfTheScreen) {
    deflect({30, 0});  // small enough to stay inside the clamp on both screens
    const float strength = ship->pitchYaw_strength;
    ASSERT_GT(stick->Horizontal(), 0.2f);
    EXPECT_NEAR(ship->yaw, (stick->Horizontal() * 640 - 20) * strength, 0.01f);
    Screen::setSize(2560, 1440);  // the canvas scales the joystick with the screen
    frames(1);
    ASSERT_GT(stick->Horizontal(), 0.2f);
    // The deflection is read again because the resize may change it. At 0.3, the offset would be
    // 192 - 20 = 172 pixels on the small screen and 384 - 20 = 364 on this one.
    EXPECT_NEAR(ship->yaw, (stick->Horizontal() * 1280 - 20) * strength, 0.01f);
    EXPECT_EQ(ship->pitch, 0);
}

TEST_F(JoystickFlight, WithoutAModelTheStepOnlyComplains) {
    ship->actual_model = Ref<GameObject>();
    log::Capture capture;
    // The fixture has already run a frame, so the speed may be above zero; equality shows that the
    // failed steps neither add thrust nor stop the ship.
    const Vec3 before = body->velocity();
    frames(3);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "actual_model"));
    EXPECT_EQ(body->velocity(), before);
}

TEST_F(JoystickFlight, ThePlayerMoverDrivesAndTurnsAtItsRates) {
    GameObject& go = make("Rover");
    add<Player>(go);
    Input::setAxisOverride("Vertical", 1);
    Input::setAxisOverride("Horizontal", 1);
    frames(60);
    Input::setAxisOverride("Vertical", std::nullopt);
    Input::setAxisOverride("Horizontal", std::nullopt);
    EXPECT_NEAR(go.transform().eulerAngles().y, 30, 0.1f) << "30° in a second";
    // It drives along its turning nose: 20 units of an arc of 30°.
    const float arc = glm::length(go.transform().position());
    // Despite its name, arc is the straight distance from the start, the chord of the path: about
    // 19.77 for 20 units bent through 30°. Driving straight on would give 20 and miss the
    // tolerance.
    EXPECT_NEAR(arc, 20 * std::sin(glm::radians(15.f)) / glm::radians(15.f), 0.2f);
}

}  // namespace
