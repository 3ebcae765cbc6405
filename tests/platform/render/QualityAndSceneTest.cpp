// Quality levels, and render components read from scene data (the RenderTest scene).
#include "RenderTestSupport.h"

#include "platform/core/Json.h"
#include "platform/core/World.h"
#include "platform/data/SceneFiles.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

using namespace kz;

namespace {
using QualityTest = kztest::RenderFixture;
using RenderSceneTest = kztest::RenderFixture;
}  // namespace

TEST_F(QualityTest, NamedLevelsStartingAtTwo) {
    // The fixture resets the quality settings before each test, so this is the default level and
    // not one left by another test.
    EXPECT_EQ(QualitySettings::qualityLevel(), 2);
    const auto names = QualitySettings::names();
    ASSERT_EQ(names.size(), 6u) << "one per quality toggle of the settings panel";
    EXPECT_EQ(names[0], "Very Low");
    EXPECT_EQ(names[2], "Medium");
    EXPECT_EQ(names[5], "Ultra");
    EXPECT_EQ(QualitySettings::current().msaaSamples, 0) << "the default level does not multisample";
    // Lower levels never cost more than higher ones.
    const auto& l = QualitySettings::levels();
    // Each level is compared with the one below it. Equal neighbours are allowed, so a setting may
    // stay the same over several levels but never drop on the way up.
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_LE(l[i - 1].renderScale, l[i].renderScale);
        EXPECT_LE(l[i - 1].msaaSamples, l[i].msaaSamples);
        EXPECT_LE(l[i - 1].particleBudget, l[i].particleBudget);
    }
    QualitySettings::setQualityLevel(0);
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    EXPECT_LT(QualitySettings::current().renderScale, 1);
    {
        // The capture lives only for this block, which holds the calls that are given levels
        // outside the list.
        log::Capture logged;
        QualitySettings::setQualityLevel(7);
        // Six levels have the indices 0 to 5, so 7 lands on 5 and -1 on 0. A level out of range is
        // moved to the nearest one and logged, not ignored.
        EXPECT_EQ(QualitySettings::qualityLevel(), 5);
        EXPECT_TRUE(logged.contains(LogLevel::Warning, "Quality level 7 does not exist"));
        QualitySettings::setQualityLevel(-1);
        EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    }
    // An empty list is refused, since the current level must have an entry to point to.
    EXPECT_FALSE(QualitySettings::setLevels({}));
    // The row asks for scale 3, 5 samples and a particle budget of -4. The list is accepted, and
    // the values are brought into range: 2, 4 and 0.
    ASSERT_TRUE(QualitySettings::setLevels({{"Only", 3.f, 5, -4, 20, false}}));
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    EXPECT_FLOAT_EQ(QualitySettings::current().renderScale, 2.f);  // clamped to sane values
    EXPECT_EQ(QualitySettings::current().msaaSamples, 4);
    EXPECT_EQ(QualitySettings::current().particleBudget, 0);
    // The settings are not part of the engine and would keep the single level, so the built-in six
    // are put back.
    QualitySettings::reset();
    EXPECT_EQ(QualitySettings::names().size(), 6u);
}

TEST_F(RenderSceneTest, RenderTestSceneLoadsItsCameraLightAndLitObjects) {
    ContentLibrary library(KOZMIK_CONTENT_DIR);
    StagedScene staged;
    std::string err;
    ASSERT_TRUE(library.stage("RenderTest", world(), staged, err)) << err;
    // Staging builds the objects apart from the running scene; the lookups below go through the
    // world, so it has to take them over first. The staged list is moved from and must not be used
    // afterwards.
    world().adopt(std::move(staged.objects));

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Skybox);
    // The camera looks at the space between the two objects.
    const Vec3 v = cam->worldToViewportPoint({0, 0, 0});
    // Viewport coordinates run from 0 to 1, so 0.5 is the middle. Across, the origin must be
    // centred almost exactly; up and down it may be off by 2 percent of the height.
    EXPECT_NEAR(v.x, 0.5f, 1e-3f);
    EXPECT_NEAR(v.y, 0.5f, 0.02f);

    // With exactly one light in the scene, first() below can only be that one.
    ASSERT_EQ(Light::instances().count(), 1u);
    EXPECT_EQ(Light::instances().first()->lightType, LightType::Directional);
    ASSERT_NE(RenderSettings::skybox(), nullptr);
    EXPECT_EQ(RenderSettings::skybox()->shader(), "skybox");

    GameObject* cube = world().find("Cube");
    GameObject* sphere = world().find("Sphere");
    // Both pointers are used below, so the test ends here if either name is not found.
    ASSERT_TRUE(cube && sphere);
    auto* cr = cube->getComponent<MeshRenderer>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->mesh, Mesh::primitive("cube"));
    EXPECT_EQ(cr->sharedMaterial()->shader(), "lit");
    EXPECT_GT(cr->sharedMaterial()->color().r, 0.8f);
    // The red cube is left of the blue sphere on screen.
    EXPECT_LT(cam->worldToScreenPoint(cube->transform().position()).x,
              cam->worldToScreenPoint(sphere->transform().position()).x);
}

TEST_F(RenderSceneTest, ComponentFieldsReadNamesAndReportBadValues) {
    ContentLibrary library(KOZMIK_CONTENT_DIR);
    StagedScene staged;
    std::string err;
    // The scene mixes the forms a field may take: a single number or a [min, max] pair, names for
    // enumerations, a colour as hex text, a material written in place, and a burst that leaves out
    // cycles and interval.
    const char* good = R"({"scene": "T", "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor",
            "backgroundColor": "#102030", "rect": [0, 0, 0.5, 1], "cullingMask": -1}}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {"startSpeed": [1, 3], "startSize": 0.5,
            "bursts": [{"time": 0.1, "count": 20}], "shape": "Sphere", "simulationSpace": "World",
            "stopAction": "Destroy", "material": {"shader": "particleAdditive"}}}]},
        {"name": "Line", "components": [{"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 2, 3]],
            "startWidth": 0.5}}]}]})";
    // The objects stay staged and never join the world, so the checks reach them by their order in
    // the text: 0 is Cam and 1 is Fx. Line is covered by the staging succeeding at all.
    ASSERT_TRUE(library.stageText("good.json", good, world(), staged, err)) << err;
    auto* cam = staged.objects[0]->getComponent<Camera>();
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The second pair of digits in #102030 is green: 0x20 is 32, and 32 / 255 is about 0.125.
    EXPECT_NEAR(cam->backgroundColor.g, 0x20 / 255.f, 1e-4f);
    auto* fx = staged.objects[1]->getComponent<ParticleSystem>();
    EXPECT_EQ(fx->startSpeed.min, 1);
    EXPECT_EQ(fx->startSpeed.max, 3);
    ASSERT_EQ(fx->bursts.size(), 1u);
    EXPECT_EQ(fx->bursts[0].count, 20);
    EXPECT_EQ(fx->shape, ParticleShape::Sphere);
    EXPECT_EQ(fx->stopAction, ParticleStopAction::Destroy);
    // The dump shows names, not numbers.
    const FieldInfo* f = fx->type().field("shape");
    ASSERT_NE(f, nullptr);
    // Reading through the field's reflection gives the same text the scene file used, so a dumped
    // value can be read back by name.
    EXPECT_EQ(f->get(*fx), "Sphere");

    struct Bad {
        const char* fields;
        const char* message;
    };
    // Limits are checked as the data is read, not when the system plays: 2000000000 cycles fit an
    // int but exceed the allowed 1000000. A duration of 1e39 fails earlier still, because a float
    // ends near 3.4e38, so its message speaks of the number and not of the field's range.
    const Bad bad[] = {
        {R"("type": "Camera", "fields": {"clearFlags": "Sky"})", "\"Sky\" is not one of Skybox, SolidColor, DepthOnly, Nothing"},
        {R"("type": "Light", "fields": {"type": "Spot"})", "\"Spot\" is not one of"},
        {R"("type": "MeshRenderer", "fields": {"mesh": "teapot"})", "neither a primitive"},
        {R"("type": "ParticleSystem", "fields": {"bursts": [{"time": 0, "count": -1}]})", "count 0..100000"},
        // Limits a data file cannot break: each names the field.
        {R"("type": "ParticleSystem", "fields": {"bursts": [{"time": 0, "count": 5000000}]})", "ParticleSystem.bursts"},
        {R"("type": "ParticleSystem", "fields": {"bursts": [{"count": 10, "cycles": 2000000000, "interval": 0}]})",
         "cycles 1..1000000"},
        {R"("type": "ParticleSystem", "fields": {"bursts": [{"count": 10, "interval": -1}]})", "interval >= 0"},
        {R"("type": "ParticleSystem", "fields": {"rateOverTime": 1e9})", "ParticleSystem.rateOverTime: 1000000000.0 is outside 0.0 .. 100000.0"},
        {R"("type": "ParticleSystem", "fields": {"rateOverTime": -5})", "ParticleSystem.rateOverTime"},
        {R"("type": "ParticleSystem", "fields": {"maxParticles": 10000000})", "ParticleSystem.maxParticles: 10000000 is outside 0 .. 100000"},
        {R"("type": "ParticleSystem", "fields": {"duration": 1e39})", "ParticleSystem.duration: number 1e+39 is out of range"},
        {R"("type": "ParticleSystem", "fields": {"startLifetime": "long"})", "a number or [min, max]"},
    };
    for (const Bad& b : bad) {
        // A fresh scene and error text for every row keep one row's result from passing for the
        // next one's.
        StagedScene s;
        std::string e;
        // Each row's text begins inside the component's braces. The closing part ends the
        // component, its list, the object, the object list and the scene, in that order.
        const std::string text = std::string(R"({"scene": "B", "objects": [{"name": "X", "components": [{)") + b.fields + "}]}]}";
        // One bad field is enough to fail the whole scene, even though the rest of it is valid.
        EXPECT_FALSE(library.stageText("bad.json", text, world(), s, e)) << b.fields;
        EXPECT_NE(e.find(b.message), std::string::npos) << e;
    }
}
