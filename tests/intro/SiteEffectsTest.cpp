// The launch site's small animated pieces: lights that fade, pulse, blink and hold; the siren's
// fixed step per frame; the sky's drift by object name; the cloud material; the robot's jump and
// the chassis trigger.
#include "IntroFixture.h"
#include "intro/ChassisController.h"
#include "intro/Clouds.h"
#include "intro/Lighting.h"
#include "intro/RobotAnim.h"
#include "intro/RotateClouds.h"
#include "intro/RotateSiren.h"
#include "platform/anim/Animator.h"
#include "platform/core/Messages.h"
#include "platform/render/Light.h"

#include <functional>
#include <string>
#include <vector>

using namespace kz;

namespace {

// Runs the launch site's small components in a fresh game and compares what they leave on a Light,
// Transform, Material or Animator with worked-out values. The lights are table-driven: a LightCase
// sets fields on Lighting, gives the light's first intensity and lists samples of time, intensity
// and on/off state, and one parameterized test plays each case. Sample times count from activation
// and must rise, because the test steps the game forward from one sample to the next. The other
// tests build their objects in code, run some frames and read the result.
struct LightCase {
    const char* name;
    std::function<void(Lighting&)> set;
    float startIntensity;
    // (time, expected intensity, expected enabled)
    std::vector<std::tuple<double, float, bool>> samples;
};

class Lights : public ::testing::TestWithParam<LightCase> {};

}  // namespace

TEST_P(Lights, FollowTheirTimings) {
    const LightCase& c = GetParam();
    test::IntroGame game;
    GameObject& go = game.engine.world().create("Flood");
    // The object stays inactive while its fields are filled in, so Lighting first runs with the
    // case's settings and the case's start intensity.
    go.setActive(false);
    auto* light = go.addComponent<Light>();
    light->intensity = c.startIntensity;
    auto* l = go.addComponent<Lighting>();
    c.set(*l);
    go.setActive(true);
    int frame = 0;
    for (const auto& [t, intensity, enabled] : c.samples) {
        // Sample times become whole frames at 60 a second, rounded to the nearest: 0.25 s is frame
        // 15. Counting from the start instead of adding up intervals keeps rounding errors from
        // piling up.
        const int until = static_cast<int>(t * 60 + 0.5);
        game.frames(until - frame);
        frame = until;
        // At the fastest rate used here, 2 per second, one frame changes the intensity by about
        // 0.033, so 0.08 allows a slip of two frames.
        EXPECT_NEAR(light->intensity, intensity, 0.08f) << "at " << t << " s: " << light->intensity;
        EXPECT_EQ(light->enabled(), enabled) << "at " << t << " s";
        EXPECT_GE(light->intensity, 0) << "never below zero";
    }
}

// The case name becomes part of the gtest name, so it must be unique and hold letters and digits
// but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Lighting, Lights,
    ::testing::Values(
        LightCase{"plainFadeOut", [](Lighting&) {}, 1, {{0.5, 0.5f, true}, {0.9, 0.1f, true}, {2, 0, true}}},
        LightCase{"reversedFadeGrows", [](Lighting& l) { l.lighting = -0.5f; }, 1, {{1, 1.5f, true}, {2, 2, true}}},
        LightCase{"blinksOffAtTheStart",
                  [](Lighting& l) {
                      l.flashFlg = true;
                      l.flashTimer = 0.5f;
                      l.lighting = 0.1f;
                  },
                  1,
                  // While off it does not fade; once back on it fades at 0.1/s.
                  {{0.25, 1, false}, {0.6, 1, true}, {1.5, 0.9f, true}}},
        LightCase{"reversesAfterItsTime",
                  [](Lighting& l) {
                      // Falls from 2 to 1.5 in the first second, then climbs at the same rate back
                      // to 2.
                      l.lighting = 0.5f;
                      l.revOnTime = 1;
                  },
                  2, {{1, 1.5f, true}, {2, 2, true}}},
        LightCase{"holdsForItsKeepTime",
                  [](Lighting& l) {
                      // Falls for 0.5 s to 1.75, holds there until 1.5 s, then goes on falling: at
                      // 2.5 s it is 1.75 - 0.5 = 1.25.
                      l.lighting = 0.5f;
                      l.keepOnTime = 0.5f;
                      l.keepTime = 1;
                  },
                  2, {{0.5, 1.75f, true}, {1.4, 1.75f, true}, {2.5, 1.25f, true}}},
        LightCase{"pulsesBetweenItsLimits",
                  [](Lighting& l) {
                      // The limits are 1 apart and the rate is 2 per second, so one swing takes
                      // 0.5 s. The light starts at the lower limit and rises first.
                      l.flashingFlg = true;
                      l.minLight = 1;
                      l.maxLight = 2;
                      l.lighting = 2;
                  },
                  1, {{0.25, 1.5f, true}, {0.5, 2, true}, {0.75, 1.5f, true}, {1.0, 1, true}, {1.25, 1.5f, true}}},
        LightCase{"pulsingEndsWithANewRateAndIntensity",
                  [](Lighting& l) {
                      // Pulsing ends at 0.25 s, when the light jumps to 3 and then fades at 0.5
                      // per second: about 3 - 1.05 * 0.5 = 2.48 at 1.3 s.
                      l.flashingFlg = true;
                      l.minLight = 1;
                      l.maxLight = 2;
                      l.lighting = 2;
                      l.flashingOff = 0.25f;
                      l.flashingOffPower = 0.5f;
                      l.flashingOffIntensity = 3;
                  },
                  1, {{0.3, 3, true}, {1.3, 2.5f, true}}},
        LightCase{"pulsingEndsWithoutANewRateKeepsItsOwn",
                  [](Lighting& l) {
                      // With no new rate or intensity given, the light goes on from the 1.5 it had
                      // reached and fades at its own 2 per second: 1 at 0.5 s, and 0 well before 1
                      // s.
                      l.flashingFlg = true;
                      l.minLight = 1;
                      l.maxLight = 2;
                      l.lighting = 2;
                      l.flashingOff = 0.25f;
                  },
                  1, {{0.25, 1.5f, true}, {0.5, 1, true}, {1, 0, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Siren, TurnsTenDegreesEachFrameWhateverTheFrameTime) {
    test::IntroGame game;
    GameObject& beacon = game.engine.world().create("Beacon");
    beacon.addComponent<RotateSiren>();
    // Four frames must give 40 degrees at either frame time; a turn scaled by time would differ
    // threefold between them.
    for (double dt : {1.0 / 60, 1.0 / 20}) {
        const Quat before = beacon.transform().localRotation();
        for (int i = 0; i < 4; ++i) game.engine.frame(dt);
        // The inverse of the old rotation times the new one leaves just the turn made in these
        // four frames, in the beacon's own axes.
        const Quat turned = glm::inverse(before) * beacon.transform().localRotation();
        EXPECT_NEAR(glm::degrees(glm::angle(turned)), 40, 1e-3) << "dt " << dt;
        EXPECT_NEAR(std::abs(glm::axis(turned).z), 1, 1e-4) << "about its own Z";
    }
}

TEST(SkyDrift, TurnsByTheNameOfItsObject) {
    struct Case {
        const char* name;
        float degreesPerSecond;
    };
    for (const Case c : {Case{"Clouds", 4}, Case{"SkyBoxRotatingCam", 4}, Case{"Surface", 2}, Case{"Hangar", 0}}) {
        SCOPED_TRACE(c.name);
        test::IntroGame game;
        GameObject& go = game.engine.world().create(c.name);
        go.addComponent<RotateClouds>()->speed = 4;
        game.seconds(1);
        // Small steps about -Y then -X each frame: after 1 s about s degrees about each.
        const Quat q = go.transform().localRotation();
        // A turn about -Y swings +Z towards -X, and a turn about -X lifts it towards +Y, so the
        // two angles can be read back from where the forward vector ends up.
        const Vec3 fwd = q * Vec3(0, 0, 1);
        EXPECT_NEAR(glm::degrees(std::atan2(-fwd.x, fwd.z)), c.degreesPerSecond, 0.1);
        EXPECT_NEAR(glm::degrees(std::asin(fwd.y)), c.degreesPerSecond, 0.1);
    }
}

TEST(CloudLayer, TurnsOnDepthWritingOfItsMaterial) {
    test::IntroGame game;
    auto mat = std::make_shared<Material>("particleAlpha");
    GameObject& go = game.engine.world().create("Clouds");
    go.setActive(false);
    // The test keeps its own pointer to the material, so it can see what the component writes
    // there.
    go.addComponent<Clouds>()->mat = mat;
    go.setActive(true);
    // Activation alone leaves the value at 0; the change comes with the first frame.
    EXPECT_EQ(mat->getFloat("_ZWrite"), 0);
    game.frames(1);
    EXPECT_EQ(mat->getFloat("_ZWrite"), 1);
}

TEST(Robot, JumpsWhileJumpIsHeld) {
    test::IntroGame game;
    GameObject& robot = game.engine.world().create("Robot");
    auto* anim = robot.addComponent<Animator>();
    robot.addComponent<RobotAnim>();
    game.frames(2);
    EXPECT_FALSE(anim->isTriggerSet("Jump"));
    Input::setKey(Key::Space, true);
    game.frames(2);
    EXPECT_TRUE(anim->isTriggerSet("Jump"));
    // Key state is set through a static call and not through this game object, so the key is let
    // go here as well as checked.
    Input::setKey(Key::Space, false);
    game.frames(2);
    EXPECT_FALSE(anim->isTriggerSet("Jump")) << "reset once the button is let go";
}

TEST(Chassis, FuncChassisSetsTheChassisTrigger) {
    test::IntroGame game;
    GameObject& rover = game.engine.world().create("Rover");
    auto* anim = rover.addComponent<Animator>();
    auto* chassis = rover.addComponent<ChassisController>();
    game.frames(1);
    EXPECT_FALSE(anim->isTriggerSet("Chassis"));
    std::string error;
    // The operation is looked up by its name as text, so renaming it breaks this call at run time
    // and not at compile time.
    ASSERT_TRUE(callOperation(*chassis, "FuncChassis", {}, error)) << error;
    EXPECT_TRUE(anim->isTriggerSet("Chassis"));
}
