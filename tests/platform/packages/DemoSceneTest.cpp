// The packages demo scene loads with the engine alone and runs: its toasts come and go, the
// ship flies its loop, the camera shakes, the turret tracks the ship.
#include "support/EngineRun.h"

#include "platform/core/Log.h"
#include "platform/packages/BezierPath.h"
#include "platform/packages/CameraShake.h"
#include "platform/packages/Joystick.h"
#include "platform/packages/Turret.h"

using namespace kz;

TEST(PackagesDemo, TheSceneLoadsAndRuns) {
    test::EngineRun run;
    log::Capture logged;
    ASSERT_TRUE(run.load("PackagesDemo"));
    run.frames(2);
    for (const auto& l : logged.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;

    EXPECT_NE(run.engine.world().find("Message(Clone)"), nullptr);
    EXPECT_NE(Joystick::active(), nullptr);
    GameObject* ship = run.engine.world().find("Ship");
    ASSERT_NE(ship, nullptr);
    const Vec3 start = ship->transform().position();
    GameObject* cam = run.engine.world().find("Main Camera");
    ASSERT_NE(cam, nullptr);
    const Vec3 camRest = cam->transform().localPosition();

    run.seconds(2);
    EXPECT_GT(glm::length(ship->transform().position() - start), 3);
    auto* path = run.engine.world().find("FlightLoop")->getComponent<BezierPath>();
    EXPECT_NEAR(glm::length(ship->transform().position() - path->pointAtDistance(ship->getComponent<PathFollower>()->distanceTravelled)), 0, 1e-4f);
    auto* shaker = cam->getComponent<CameraShaker>();
    ASSERT_NE(shaker, nullptr);
    EXPECT_EQ(shaker->shakes().size(), 1u);
    EXPECT_EQ(cam->transform().localPosition(), camRest);  // at rest between frames
    EXPECT_EQ(run.engine.world().find("Turret")->getComponent<Turret>()->target(), ship);

    run.seconds(1.6);  // 3.6 s: the second toast replaced the first
    EXPECT_EQ(run.engine.world().find("Message(Clone)"), nullptr);
    EXPECT_NE(run.engine.world().find("Message2(Clone)"), nullptr);
}
