// The transport helicopter: along its path to the finish point, then sinking and turning onto
// the landing pad, and what touchdown starts — by the name of the scene it is in.
#include "IntroFixture.h"
#include "intro/Launcher.h"
#include "intro/TransporterHeli.h"
#include "platform/anim/Animator.h"
#include "platform/packages/BezierPath.h"
#include "platform/render/ParticleSystem.h"

#include <string>

using namespace kz;

namespace {

// A helicopter 30 units south of the finish point, 10 up, flying north at 10 units/s; the pad
// lies under the finish point. Without the finish point it flies straight down onto the pad.
std::string heliScene(bool finishPoint, bool straightDown = false) {
    // The long path runs 20 units past the finish point, so a helicopter that failed to let go of
    // it would be seen flying on north. The short one ends at y 0.2, low enough for the 2-unit box
    // to overlap the pad.
    const std::string path = straightDown ? R"([[0, 10, 0], [0, 0.2, 0]])" : R"([[0, 10, -30], [0, 10, 0], [0, 10, 20]])";
    // What touchdown switches on starts switched off here: the site camera and the indicator are
    // inactive, the launcher and both animators disabled. The tests can then tell that the
    // hand-over did it.
    std::string s = R"({"objects": [
      {"id": "path", "name": "HeliPath", "components": [{"type": "BezierPath", "fields": {"points": )" + path + R"(}}]},
      {"id": "siteCam", "name": "SiteCamera", "active": false, "components": [{"type": "Camera"}]},
      {"id": "indicator", "name": "LaunchIndicator", "active": false},
      {"id": "control", "name": "LaunchControl", "components": [{"type": "Launcher", "enabled": false}]},
      {"id": "fade", "name": "SoundFade", "components": [{"type": "Animator", "enabled": false}]},
      {"id": "heli", "name": "Helicopter", "position": [0, 10, -30], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"size": [2, 2, 2]}},
        {"type": "PathFollower", "fields": {"pathCreator": "#path", "speed": 10,
                                            "endOfPathInstruction": "Stop"}},
        {"type": "TransporterHeli", "fields": {"surfaceDust": "#dust", "mainCamera": "#siteCam",
          "helicopterCamera": "#heliCam", "lauchIndicator": "#indicator", "soundFadeAnim": "#fade",
          "launcher": "#control"}}],
       "children": [
        {"id": "dust", "name": "Dust", "position": [0, -1, 0],
         "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "loop": true, "duration": 1, "startLifetime": 0.3}}]},
        {"id": "heliCam", "name": "HeliCamera", "position": [0, 3, -12],
         "components": [{"type": "Camera"}, {"type": "Animator", "enabled": false}]}]},
      {"name": "HeliPist", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [8, 1, 8]}}]})";
    // The finish point is added last, with its own leading comma, so that the object list stays
    // valid JSON with or without it.
    if (finishPoint)
        s += R"(,
      {"name": "TransportFinishPoint", "position": [0, 10, 0],
       "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}]})";
    s += "]}";
    return s;
}

class Helicopter : public ::testing::Test {
protected:
    // The scene name matters as much as the objects, since it decides what touchdown starts. The
    // helper returns void because gtest's ASSERT macros need that.
    void start(const std::string& scene, bool finishPoint = true, bool straightDown = false) {
        ASSERT_TRUE(game.loadText(scene, heliScene(finishPoint, straightDown)));
        heli = game.find("Helicopter");
        ASSERT_NE(heli, nullptr);
        transporter = heli->getComponent<TransporterHeli>();
        dust = game.find("Helicopter/Dust")->getComponent<ParticleSystem>();
    }
    // Gives the seconds the game ran until touchdown. A negative result means the time ran out
    // first, so callers assert that it is at least 0.
    double landing(double maxSeconds = 20) {
        return game.until([&] { return transporter->hasLanded(); }, maxSeconds);
    }
    float yaw() const { return heli->transform().eulerAngles().y; }

    test::IntroGame game;
    // Plain pointers into the loaded scene, null until start() has filled them.
    GameObject* heli = nullptr;
    TransporterHeli* transporter = nullptr;
    ParticleSystem* dust = nullptr;
};

}  // namespace

TEST_F(Helicopter, FliesItsPathToTheFinishPointThenSinksOntoThePadTurningToNinetyDegrees) {
    start("ToHelicopter");
    // Both boxes reach 1 unit from their centres, so they touch when the helicopter is at z -2: 28
    // units at 10 per second is about 2.8 s, inside the 2.0 to 3.2 checked here.
    const double arrival = game.until([&] { return transporter->hasArrived(); }, 10);
    ASSERT_GT(arrival, 2.0) << "the helicopter flew its path to the finish point";
    EXPECT_LT(arrival, 3.2);
    EXPECT_FALSE(heli->getComponent<PathFollower>()->enabled()) << "the path no longer carries it";
    EXPECT_TRUE(dust->isPlaying());

    // Straight down at 2 units/s: the path would have carried it on north.
    const Vec3 before = heli->transform().position();
    game.seconds(1);
    const Vec3 after = heli->transform().position();
    EXPECT_NEAR(before.y - after.y, 2.0f, 0.05f);
    EXPECT_NEAR(after.z, before.z, 1e-4f);
    EXPECT_NEAR(after.x, before.x, 1e-4f);

    const double down = landing();
    ASSERT_GE(down, 0) << "the helicopter never touched the pad";
    // The descent speed is checked over the whole remaining way, from one second after arrival to
    // touchdown, so a change of speed near the pad would show.
    EXPECT_NEAR(after.y - heli->transform().position().y, 2.0 * down, 0.1) << "it sank at 2 units/s all the way";
    // The range accepts a turn that is still a little short of 90° when the pad is touched.
    EXPECT_GT(yaw(), 75.f) << "turning towards 90°";
    EXPECT_LE(yaw(), 90.5f);
    // Only looping has ended at this moment; the cycle under way may still be emitting, so
    // isPlaying() is not checked here.
    EXPECT_FALSE(dust->loop) << "the dust dies out after its cycle";

    // Landed: it stays where it touched down.
    const Vec3 landed = heli->transform().position();
    // Compared without a tolerance: after touchdown neither the descent nor the path may move it
    // at all.
    game.seconds(1);
    EXPECT_EQ(heli->transform().position(), landed);
}

TEST_F(Helicopter, InToHelicopterTheRocketLaunchLoadsFiveSecondsAfterTouchdown) {
    start("ToHelicopter");
    ASSERT_GE(landing(), 0);
    // The two waits, 4.9 s and 5.1 s after touchdown, close in on the 5 s delay from both sides.
    game.seconds(4.9);
    EXPECT_EQ(game.scene(), "ToHelicopter");
    game.seconds(0.2);
    EXPECT_EQ(game.scene(), "RocketLaunch");
}

TEST_F(Helicopter, InRocketLaunchTouchdownHandsOverToTheLaunchSite) {
    start("RocketLaunch");
    GameObject* heliCam = game.find("Helicopter/HeliCamera");
    GameObject* siteCam = game.find("SiteCamera");
    auto* launcher = game.find("LaunchControl")->getComponent<Launcher>();
    ASSERT_TRUE(heliCam && siteCam && launcher);

    ASSERT_GE(landing(), 0);
    // The angle may come back just below 360, so it is folded to its distance from 0 first: 359.8
    // becomes 0.2.
    EXPECT_GT(yaw() > 180 ? 360 - yaw() : yaw(), -0.5f);
    EXPECT_LT(yaw() > 180 ? 360 - yaw() : yaw(), 0.5f) << "it faces 0° in the launch scene";
    // At touchdown the helicopter camera is set free where it is and starts its own animation.
    EXPECT_EQ(heliCam->transform().parent(), nullptr);
    const Vec3 camAt = heliCam->transform().position();
    EXPECT_TRUE(heliCam->getComponent<Animator>()->enabled());
    EXPECT_TRUE(game.find("SoundFade")->getComponent<Animator>()->enabled());
    // The scene places the camera at (0, 3, -12) under the helicopter. As the helicopter faces 0°
    // here, that local offset is also the world offset and can be added directly.
    EXPECT_NEAR(glm::length(camAt - (heli->transform().position() + Vec3(0, 3, -12))), 0, 0.05f)
        << "the camera kept its world placement";
    EXPECT_FALSE(launcher->enabled());

    game.seconds(0.9);
    EXPECT_FALSE(siteCam->activeSelf());
    game.seconds(0.2);
    EXPECT_TRUE(siteCam->activeSelf()) << "the launch-site view 1 s after touchdown";
    EXPECT_FALSE(heliCam->activeSelf());
    EXPECT_TRUE(game.find("LaunchIndicator")->activeSelf());
    EXPECT_TRUE(launcher->enabled());
    EXPECT_TRUE(launcher->running()) << "the countdown started";

    // The clock now stands at 1.1 s after touchdown. Hiding is due 5 s after the view switch, at 6
    // s, so the checks fall at 5.9 s and 6.1 s.
    game.seconds(4.8);
    EXPECT_TRUE(heli->activeSelf());
    game.seconds(0.2);
    EXPECT_FALSE(heli->activeSelf()) << "hidden 5 s after the view switched";
    EXPECT_EQ(game.scene(), "RocketLaunch");
}

TEST_F(Helicopter, InAnotherSceneItOnlyStopsTurnsToZeroAndEndsTheDust) {
    start("Elsewhere");
    ASSERT_GE(landing(), 0);
    EXPECT_FALSE(dust->loop);
    // Seven seconds outlast the longest delay of the two named scenes, the 6 s until the
    // helicopter is hidden.
    game.seconds(7);
    EXPECT_EQ(game.scene(), "Elsewhere");
    EXPECT_EQ(heli->transform().parent(), nullptr);
    // The lookup by path succeeds only while the camera is still a child of the helicopter.
    EXPECT_NE(game.find("Helicopter/HeliCamera"), nullptr) << "the camera stays on the helicopter";
    EXPECT_FALSE(game.find("SiteCamera")->activeSelf());
    EXPECT_TRUE(heli->activeSelf());
}

TEST_F(Helicopter, ThePadWithoutTheFinishPointStillCountsAsLanded) {
    // Carried down by its path straight onto the pad: it never passed a finish point.
    start("ToHelicopter", false, true);
    // The path covers the 8.5 units down to contact at 10 per second, so 5 s is ample.
    ASSERT_GE(landing(5), 0);
    EXPECT_FALSE(transporter->hasArrived());
    EXPECT_TRUE(heli->getComponent<PathFollower>()->enabled()) << "only the finish point stops the path";
    EXPECT_FALSE(dust->isPlaying()) << "the dust only starts at the finish point";
    game.seconds(5.1);
    EXPECT_EQ(game.scene(), "RocketLaunch");
}

TEST_F(Helicopter, EachStepHappensOnce) {
    start("RocketLaunch");
    ASSERT_GE(landing(), 0);
    // Long enough for the view switch at 1 s and for the dust to end: at most a 1 s cycle plus 0.3
    // s of particle life.
    game.seconds(2);
    ASSERT_TRUE(game.find("LaunchIndicator")->activeSelf());
    ASSERT_FALSE(dust->isPlaying()) << "the dust has died out";
    // Switched off by hand so that a second hand-over would give itself away by switching it on
    // again.
    game.find("LaunchIndicator")->setActive(false);

    // Back through the finish point and down onto the pad again: neither step repeats.
    heli->transform().setPosition({0, 10, 0});
    game.frames(3);
    // At y 1 the helicopter's box reaches down to 0 and overlaps the pad, whose top is at 0.5.
    heli->transform().setPosition({0, 1, 0});
    game.frames(3);
    EXPECT_FALSE(dust->isPlaying()) << "no second arrival";
    // Longer than the 1 s between touchdown and the view switch, so a repeated hand-over would
    // have shown by now.
    game.seconds(1.5);
    EXPECT_FALSE(game.find("LaunchIndicator")->activeSelf()) << "no second hand-over";
}
