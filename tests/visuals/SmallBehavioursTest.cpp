// The small scene behaviours: what each one does to its object per frame, and how each treats a
// paused game (time scale 0) and frames of different lengths.
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/app/Application.h"
#include "visuals/DevelopmentBuildOnly.h"
#include "visuals/DissolveSphere.h"
#include "visuals/EmissionControl.h"
#include "visuals/FPSDisplay.h"
#include "visuals/MoveObject.h"
#include "visuals/Orbiter.h"
#include "visuals/RevealingLightManipulation.h"
#include "visuals/RotateUI.h"
#include "visuals/SkyboxChanger.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace kz;

namespace {

// The tolerance is a radius: it bounds the distance between the two points, not the difference in
// each coordinate. Both vectors are streamed because a failure would otherwise print only that
// distance.
void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(a - b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                             << b.y << ", " << b.z << ")";
}

class SmallBehaviours : public ::testing::Test {
protected:
    // The destructor's body runs before the members are destroyed, so the objects go while the
    // engine is still there.
    ~SmallBehaviours() override { engine.world().destroyAll(); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Must stay declared before `world`: members are initialised in declaration order, and the
    // reference is taken from this engine.
    Engine engine;
    World& world = engine.world();
};

// The frame counts straddle the 3 s mark: 1 + 150 frames of 1/60 s are about 2.5 s, and 40 more
// make about 3.2 s.
TEST_F(SmallBehaviours, EmissionSwitchesOnByTheGameClockNotByTheObjectsAge) {
    auto material = std::make_shared<Material>("lit");
    // Enabled by hand first, so finding it off after one frame proves that the component cleared
    // it and not that nobody had set it.
    material->enableKeyword("_Emission");
    // Made inactive and switched on, as a scene load does: fields first, then creation.
    GameObject& early = world.create("Early");
    early.setActive(false);
    early.addComponent<EmissionControl>()->material = material;
    early.setActive(true);
    frames(1);
    EXPECT_FALSE(material->isKeywordEnabled("_Emission")) << "switched off on creation";
    frames(150);  // 2.5 s
    EXPECT_FALSE(material->isKeywordEnabled("_Emission"));
    frames(40);
    EXPECT_TRUE(material->isKeywordEnabled("_Emission")) << "glowing once the game is 3 s old";

    // Nothing enables the keyword by hand on this second material, so finding it on after a single
    // frame must be the component's work.
    auto late = std::make_shared<Material>("lit");
    world.create("Late").addComponent<EmissionControl>()->material = late;
    frames(1);
    EXPECT_TRUE(late->isKeywordEnabled("_Emission")) << "made after 3 s, it glows from its first frame";
}

// A frame of 0.05 s and one ten times shorter must both add 2 degrees; a turn scaled by frame time
// would add 5 and then 0.5.
TEST_F(SmallBehaviours, RotateUiTurnsTheSameAmountEveryFrameWhateverItsLength) {
    GameObject& spinner = world.create("Spinner");
    auto* rotate = spinner.addComponent<RotateUI>();
    rotate->axis = {0, 0, 1};
    rotate->speed = 100;  // × the 0.02 s physics step: 2 degrees a frame
    frames(1, 0.05);
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 2, 1e-3);
    frames(1, 0.005);
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 4, 1e-3);
    Time::setTimeScale(0);
    frames(1);
    // The time scale is set through a static call and not on this fixture's engine, so each test
    // that pauses puts it back to 1 itself.
    Time::setTimeScale(1);
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 6, 1e-3) << "a paused game does not stop it";
}

// The light starts away from the expected pose in every coordinate and angle, so the result can't
// be a leftover of the starting values.
TEST_F(SmallBehaviours, TheRevealingLightIsHeldFiveUnitsInFrontUnrotated) {
    GameObject& light = world.create("RevealingLight");
    light.addComponent<RevealingLightManipulation>();
    light.transform().setPosition({7, 8, 9});
    light.transform().setEulerAngles({10, 20, 30});
    frames(1);
    expectNear(light.transform().position(), {0, 0, -5});
    expectNear(light.transform().eulerAngles(), {0, 0, 0});
}

// The read-out is 1 / frame time: 1 / 0.02 = 50, then 1 / 0.04 = 25. An average over all three
// frames would give about 37, so the last check also shows that the number follows the latest
// frame alone, in spite of the field's name.
TEST_F(SmallBehaviours, FpsReadOutUsesUnscaledTimeAndKeepsCountingWhilePaused) {
    auto* label = world.create("Label").addComponent<Text>();
    auto* fps = world.create("Fps").addComponent<FPSDisplay>();
    fps->display_Text = Ref<TextLabel>(label);
    frames(2, 0.02);
    EXPECT_EQ(fps->avgFrameRate, 50);
    EXPECT_EQ(label->text, "50 FPS");
    Time::setTimeScale(0);
    // With the scale at 0 the scaled frame time is 0 as well, so 25 can only come from the
    // unscaled 0.04 s.
    frames(1, 0.04);
    Time::setTimeScale(1);
    EXPECT_EQ(label->text, "25 FPS");
}

// The target stands off the origin on purpose. A quarter turn about (5, 0, 0) takes the moon, 10
// units away, to (5, 0, -10); a turn about the world origin would end at (0, 0, -15).
TEST_F(SmallBehaviours, OrbiterCirclesItsTargetAboutTheWorldAxisAndStandsStillWhenPaused) {
    GameObject& centre = world.create("Planet");
    centre.transform().setPosition({5, 0, 0});
    GameObject& moon = world.create("Moon");
    moon.transform().setPosition({15, 0, 0});
    auto* orbit = moon.addComponent<Orbiter>();
    orbit->Target = Ref(&centre);
    orbit->koordinatlar = {0, 1, 0};
    orbit->Speed = 90;
    frames(60);  // one second: a quarter turn, +X turned about +Y becomes -Z
    expectNear(moon.transform().position(), {5, 0, -10}, 1e-2f);
    EXPECT_NEAR(moon.transform().eulerAngles().y, 90, 0.1) << "the rotation follows the turn";

    Time::setTimeScale(0);
    // Half a second, which would be another 45 degrees if the orbit ignored the pause.
    frames(30);
    Time::setTimeScale(1);
    expectNear(moon.transform().position(), {5, 0, -10}, 1e-2f);
}

// The share is `hız` times the frame time: 2 × 0.1 = 0.2. From 0 that gives 0.2 × 10 = 2, then 2 +
// 0.2 × 8 = 3.6. The last frame asks for 100 × 0.1 = 10, which has to act as 1.
TEST_F(SmallBehaviours, MoveObjectApproachesItsPointByAShareOfTheDistance) {
    GameObject& glider = world.create("Glider");
    auto* move = glider.addComponent<MoveObject>();
    move->toPos = {10, 0, 0};
    move->hız = 2;
    frames(1, 0.1);  // 20 % of the way
    expectNear(glider.transform().position(), {2, 0, 0});
    frames(1, 0.1);  // 20 % of what is left: it slows as it nears
    expectNear(glider.transform().position(), {3.6f, 0, 0});
    Time::setTimeScale(0);
    frames(10);
    Time::setTimeScale(1);
    expectNear(glider.transform().position(), {3.6f, 0, 0});
    move->hız = 100;  // a share over 1 stops at the point, never past it
    frames(1, 0.1);
    expectNear(glider.transform().position(), {10, 0, 0});
}

// Growth is 0.2 a second: 300 frames reach 1.0 and the last 60 reach 1.2. The 60 paused frames
// would add another 0.2 if they counted, far outside the 0.01 tolerance, while a single frame more
// or less (about 0.003) stays inside it.
TEST_F(SmallBehaviours, DissolveGrowsOnTheObjectsOwnMaterialAndHoldsWhilePaused) {
    auto shared = std::make_shared<Material>("dissolve");
    // Both renderers get the same Material, so a component that wrote to the shared one would show
    // up on the other sphere too.
    auto makeSphere = [&](const char* name) {
        GameObject& go = world.create(name);
        auto* r = go.addComponent<MeshRenderer>();
        r->setSharedMaterial(shared);
        return r;
    };
    MeshRenderer* dissolving = makeSphere("Dissolving");
    MeshRenderer* other = makeSphere("Other");
    dissolving->gameObject().addComponent<DissolveSphere>();
    frames(300);  // 5 s
    EXPECT_NEAR(dissolving->material().getFloat("_DissolveAmount"), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(other->sharedMaterial()->getFloat("_DissolveAmount"), 0) << "the shared material is untouched";
    Time::setTimeScale(0);
    frames(60);
    Time::setTimeScale(1);
    EXPECT_NEAR(dissolving->material().getFloat("_DissolveAmount"), 1.0f, 0.01f);
    frames(60);
    EXPECT_NEAR(dissolving->material().getFloat("_DissolveAmount"), 1.2f, 0.01f) << "it keeps growing past 1";
}

// There are three options but only two skies, so index 2 has no entry in `Skyboxes`. The order 1,
// 0, 2 makes each of the first two picks a visible change and leaves the last one a known sky to
// keep.
TEST_F(SmallBehaviours, SkyboxChangerSetsTheChosenSkyAndIgnoresAnEntryWithoutOne) {
    world.create("Settings").addComponent<RenderSettings>();
    GameObject& list = world.create("SkyList");
    auto* dropdown = list.addComponent<Dropdown>();
    dropdown->options = {"Nebula", "Stars", "Spare"};
    auto* changer = list.addComponent<SkyboxChanger>();
    auto nebula = std::make_shared<Material>("skybox");
    auto stars = std::make_shared<Material>("skybox");
    changer->Skyboxes = {nebula, stars};
    frames(1);
    dropdown->setValue(1);
    changer->ChangeSkybox();
    EXPECT_EQ(RenderSettings::skybox(), stars);
    dropdown->setValue(0);
    changer->ChangeSkybox();
    EXPECT_EQ(RenderSettings::skybox(), nebula);
    dropdown->setValue(2);
    changer->ChangeSkybox();
    EXPECT_EQ(RenderSettings::skybox(), nebula) << "an entry with no background keeps the sky";
}

}  // namespace

namespace {

TEST_F(SmallBehaviours, DeveloperReadOutsShowInDevelopmentBuildsOnly) {
    // Each pass makes a fresh object, because the flag has to be set before the component acts and
    // the first pass leaves its object inactive.
    for (const bool development : {false, true}) {
        Application::setDevelopmentBuild(development);
        GameObject& readOut = world.create("FPS");
        readOut.addComponent<DevelopmentBuildOnly>();
        frames(1);
        EXPECT_EQ(readOut.activeSelf(), development) << (development ? "development build" : "player's build");
    }
    // The flag is static and outlives the fixture, so it is put back for the tests that follow.
    Application::setDevelopmentBuild(false);
}

}  // namespace
