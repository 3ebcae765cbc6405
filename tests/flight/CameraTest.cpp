// The cameras: the chase camera's placement behind the aiming object, its turn and shake; the
// robot chase camera; the follow camera; the orbit and free-look viewers; the quarter-turn
// button.
#include "FlightFixture.h"
#include "flight/CameraButton.h"
#include "flight/CameraController.h"
#include "flight/CameraFlightFollow.h"
#include "flight/CameraFollow.h"
#include "flight/CameraFollowRobot.h"
#include "flight/LookCamera.h"

#include <cmath>

using namespace kz;

namespace {

// Angle in degrees between two directions of any length except zero, which cannot be normalized.
// The clamp matters for nearly parallel vectors: rounding can make their dot product slightly more
// than 1, acos would then return NaN, and every comparison with it would fail.
float angleBetween(const Vec3& a, const Vec3& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

class CameraTest : public test::FlightWorld {
protected:
    // A ship tagged "Player" whose flight controller is switched off, so its yaw and
    // afterburner flag are what the test sets, and an aiming object tagged "Targeter".
    void makeShip(const Vec3& at, const Vec3& euler) {
        // Only the Targeter gets the position and rotation passed in; the ship is not moved. A
        // camera that followed the ship instead of the aim would therefore miss the expected
        // places.
        GameObject& ship = make("Ship");
        ship.setTag("Player");
        control = &add<PlayerFlightControl>(ship);
        control->setEnabled(false);
        targeter = &make("Targeter");
        targeter->setTag("Targeter");
        targeter->transform().setPosition(at);
        targeter->transform().setEulerAngles(euler);
    }
    // The starting point is far from every place the tests expect, so a camera that never moved
    // cannot pass for one that followed.
    CameraFlightFollow& makeChase() {
        GameObject& cam = make("EarthCamera");
        cam.transform().setPosition({0, 50, -200});
        return add<CameraFlightFollow>(cam);
    }

    // Both stay null until makeShip runs; tests that build their own objects must not use them.
    PlayerFlightControl* control = nullptr;
    GameObject* targeter = nullptr;
};

}  // namespace

TEST_F(CameraTest, TheChaseCameraSitsBehindAndAboveTheAimSwingingWithTheYaw) {
    makeShip({10, 20, 30}, {0, 90, 0});  // flying toward +X
    CameraFlightFollow& chase = makeChase();
    EXPECT_EQ(CameraFlightFollow::instance.get(), &chase);
    control->yaw = 400;
    frames(2);
    // Behind = -X, up = +Y, the target's right = -Z; the swing is 400 × 0.005 = 2 to the right.
    const Vec3 expected = Vec3(10, 20, 30) + Vec3(-31, 5.5f, 0) + Vec3(0, 0, -2);
    // In numbers: (10 - 31, 20 + 5.5, 30 - 2) = (-21, 25.5, 28).
    EXPECT_LT(glm::length(chase.transform().position() - expected), 1e-3f);
    // The position is right after two frames, but the look turns gradually, so it gets 120 frames
    // before it is measured.
    frames(120);
    const Vec3 toTarget = Vec3(10, 20, 30) - chase.transform().position();
    EXPECT_LT(angleBetween(chase.transform().forward(), toTarget), 0.5f) << "turned to look at the aim";
    // The camera's right vector has no vertical part, which means it does not roll.
    EXPECT_LT(std::abs(glm::dot(chase.transform().right(), Vec3(0, 1, 0))), 1e-3f) << "level with the aim's up";
    // It follows the aim's rotation at once, without positional lag.
    targeter->transform().setEulerAngles({0, 0, 0});
    control->yaw = 0;
    frames(1);
    // With the aim turned to +Z and no yaw, the place is (10, 20 + 5.5, 30 - 31). A single frame
    // is allowed, so any smoothing of the position would fail here.
    EXPECT_LT(glm::length(chase.transform().position() - Vec3(10, 25.5f, -1)), 1e-3f);
}

TEST_F(CameraTest, TheAfterburnerShakesTheLookOnlyByItsAmount) {
    makeShip({0, 0, 0}, {0, 0, 0});
    CameraFlightFollow& chase = makeChase();
    // The look must have finished turning first, or the rest of that turn would be measured as
    // shake.
    frames(200);
    const Quat settled = chase.transform().rotation();
    control->afterburner_Active = true;
    chase.afterburner_Shake_Amount = 0;
    frames(10);
    EXPECT_LT(angleBetween(chase.transform().forward(), settled * Vec3(0, 0, 1)), 1e-3f) << "amount 0: no shake";
    chase.afterburner_Shake_Amount = 3;
    float largest = 0;
    // A shaking look can pass close to the settled direction in any one frame, so the largest
    // deviation over 20 frames is what counts.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        largest = std::max(largest, angleBetween(chase.transform().forward(), settled * Vec3(0, 0, 1)));
    }
    EXPECT_GT(largest, 0.2f) << "shaking";
    EXPECT_LT(largest, 10.f) << "within the amount";
    // The afterburner flag stays on, so only this switch can end the shake; the look then needs
    // time to settle back.
    chase.shake_on_afterburn = false;
    frames(200);
    EXPECT_LT(angleBetween(chase.transform().forward(), settled * Vec3(0, 0, 1)), 1e-2f);
}

// The aim and the controller appear one after the other while the camera is already running, so it
// has to keep looking for them after its first frames. The controller is found even though it is
// disabled.
TEST_F(CameraTest, WithoutAControllerOrAnAimTheChaseCameraStaysPut) {
    CameraFlightFollow& chase = makeChase();
    frames(5);
    EXPECT_EQ(chase.transform().position(), Vec3(0, 50, -200));
    GameObject& aim = make("Targeter");
    aim.setTag("Targeter");
    frames(5);
    EXPECT_EQ(chase.transform().position(), Vec3(0, 50, -200)) << "an aim without a flight controller";
    GameObject& ship = make("Ship");
    ship.setTag("Player");
    add<PlayerFlightControl>(ship).setEnabled(false);
    frames(2);
    EXPECT_LT(glm::length(chase.transform().position() - Vec3(0, 5.5f, -31)), 1e-3f) << "found and followed";
    chase.setEnabled(false);
    aim.transform().setPosition({100, 0, 0});
    frames(3);
    EXPECT_LT(glm::length(chase.transform().position() - Vec3(0, 5.5f, -31)), 1e-3f) << "switched off: left in place";
}

TEST_F(CameraTest, TheRobotChaseCameraUsesItsOwnAimAndYaw) {
    GameObject& aim = make("RobotAim");
    aim.transform().setPosition({0, 0, 100});
    GameObject& cam = make("RobotCamera");
    auto& robot = add<CameraFollowRobot>(cam);
    robot.targeter = Ref<GameObject>(&aim);
    robot.yaw = -200;
    frames(2);
    // The aim is handed over directly and the yaw is the camera's own; no object is tagged here.
    // From z = 100 the place is 100 - 31 = 69, raised by 5.5, and the swing is -200 × 0.005 = -1.
    EXPECT_LT(glm::length(cam.transform().position() - Vec3(-1, 5.5f, 69)), 1e-3f);
    EXPECT_EQ(CameraFollowRobot::instance.get(), &robot);
}

TEST_F(CameraTest, TheFollowCameraKeepsItsDistanceAndHeight) {
    GameObject& target = make("Target");
    target.transform().setPosition({0, 0, 0});
    GameObject& cam = make("FollowCamera");
    cam.transform().setPosition({0, 0, -20});
    auto& follow = add<CameraFollow>(cam);
    follow.TargetObject = Ref<GameObject>(&target);
    frames(1);
    // The camera stays on the line it already had to the target: from z = -20 it moves in to 5
    // behind, then takes a height of 2 above the target.
    EXPECT_LT(glm::length(cam.transform().position() - Vec3(0, 2, -5)), 1e-4f);
    EXPECT_LT(angleBetween(cam.transform().forward(), Vec3(0, -2, 5)), 1e-2f);
    follow.smoothedFollow = true;
    target.transform().setPosition({0, 0, 10});
    const Vec3 before = cam.transform().position();
    frames(1);
    // The point 5 from the target towards the camera, with its own height taken out again and
    // replaced by 2. Here the slanted line gives about (0, 0.66, 5.04), which becomes (0, 2,
    // 5.04). Smoothing then covers a share of kFrame × 5 of the way to it in one frame.
    const Vec3 desired = Vec3(0, 0, 10) - glm::normalize(Vec3(0, 0, 10) - before) * 5.f + Vec3(0, 2, 0) -
                         Vec3(0, (Vec3(0, 0, 10) - glm::normalize(Vec3(0, 0, 10) - before) * 5.f).y, 0);
    EXPECT_LT(glm::length(cam.transform().position() - (before + (desired - before) * (test::kFrame * 5))), 1e-4f);
}

TEST_F(CameraTest, TheOrbitViewerKeepsItsLimits) {
    GameObject& centre = make("Centre");
    GameObject& cam = make("OrbitCamera");
    auto& orbit = add<CameraController>(cam);
    orbit.targetlook = Ref<GameObject>(&centre);
    orbit.distance = 19;
    orbit.sensitivityY = 10;
    // Three notches from 19 would pass 20 if nothing stopped them.
    for (int i = 0; i < 3; ++i) {
        next([] { Input::addScroll(1); });
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.distance, 20) << "the wheel stops at 20";
    EXPECT_NEAR(glm::length(cam.transform().position()), 20, 1e-3f);
    next([] {
        Input::setMouseButton(1, true);
        Input::addMouseDelta({0, 1e5f});
    });
    frames(1);
    // Euler angles are read back between 0 and 360, so -50° appears as 310. The huge drag makes
    // sure the limit is reached.
    EXPECT_NEAR(cam.transform().eulerAngles().x, 360 - 50, 1e-2f) << "dragged far up: stops at -50°";
    // The centre sits at the origin, so the negated camera position points straight at it.
    EXPECT_LT(angleBetween(cam.transform().forward(), -cam.transform().position()), 1e-2f) << "looks at the centre";
}

TEST_F(CameraTest, TheFreeLookViewerTurnsWhileTheRightButtonIsHeld) {
    GameObject& cam = make("LookCamera");
    auto& look = add<LookCamera>(cam);
    auto& body = add<Rigidbody>(cam);
    // Without this the body would fall and spoil the exact position check at the end.
    body.setUseGravity(false);
    frames(1);
    EXPECT_TRUE(body.freezeRotation());
    next([] { Input::addMouseDelta({100, 100}); });
    frames(1);
    EXPECT_EQ(cam.transform().localEulerAngles(), Vec3(0, 0, 0)) << "not without the right button";
    next([] {
        Input::setMouseButton(1, true);
        Input::addMouseDelta({0, 1e5f});
    });
    frames(1);
    // The limit of -89.5° reads back as 270.5; it stops just short of straight up.
    EXPECT_NEAR(cam.transform().localEulerAngles().x, 360 - 89.5f, 1e-2f);
    (void)look;
    next([] { Input::setKey(Key::U, true); });
    frames(1);
    EXPECT_EQ(cam.transform().localPosition(), Vec3(0, 3500, 0));
}

TEST_F(CameraTest, AQuarterTurnButtonIgnoresPressesDuringATurn) {
    GameObject& pivot = make("Pivot");
    pivot.transform().setPosition({0, 0, 0});
    GameObject& cam = make("TurnCamera");
    cam.transform().setPosition({0, 0, -10});
    GameObject& canvas = make("Canvas");
    add<Canvas>(canvas);
    GameObject& leftObject = element("Left", canvas);
    auto& left = add<Button>(leftObject);
    auto& turner = add<CameraButton>(cam);
    turner.m_YourFirstButton = Ref<Button>(&left);
    turner.target = Ref<GameObject>(&pivot);
    frames(1);
    left.press();
    frames(5);
    left.press();  // during the turn: ignored
    frames(30);
    // The turn goes from (0, 0, -10) to (-10, 0, 0). Had the press during the turn counted, a
    // further quarter would have carried the camera past this point.
    EXPECT_LT(glm::length(cam.transform().position() - Vec3(-10, 0, 0)), 1e-3f) << "exactly 90° around the pivot";
    EXPECT_LT(angleBetween(cam.transform().forward(), Vec3(1, 0, 0)), 1e-2f);
    left.press();
    frames(30);
    EXPECT_LT(glm::length(cam.transform().position() - Vec3(0, 0, 10)), 1e-3f) << "ready again after the turn";
}
