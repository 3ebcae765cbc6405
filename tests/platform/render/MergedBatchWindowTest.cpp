// Copies of a small mesh drawn together go out as one mesh merged in world space; the picture
// must be the one each copy gives drawn on its own (instanced): the same place, turn, scale,
// lighting and winding, mirrored copies included. Runs where a display is available (Xvfb in
// CI); skipped otherwise.
#include "RenderTestSupport.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace kz;

class MergedBatchWindowTest : public kztest::WindowedRenderFixture {};

TEST_F(MergedBatchWindowTest, CopiesDrawnTogetherShowWhatEachShowsAlone) {
    if (!kztest::displayAvailable()) GTEST_SKIP() << "no DISPLAY: the windowed batch test needs one (xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(openWindow());

    GameObject& camObj = world().create("Cam");
    camObj.setTag("MainCamera");
    auto* cam = camObj.addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    camObj.transform().setPosition({0, 0, -10});
    GameObject& sun = world().create("Sun");
    sun.transform().setEulerAngles({35, 60, 0});
    auto* light = sun.addComponent<Light>();
    light->lightType = LightType::Directional;
    RenderSettings::setAmbient({0.1f, 0.1f, 0.1f, 1});

    auto material = std::make_shared<Material>("lit");
    material->setColor("_Color", {0.9f, 0.6f, 0.3f, 1});
    material->setFloat("_Glossiness", 0.7f);
    struct Copy {
        const char* mesh;
        Vec3 position, euler, scale;
    };
    // Two rows, far enough apart not to touch on screen; the minus signs mirror.
    const Copy copies[] = {
        {"cube", {-4, 1.5f, 0}, {20, 30, 0}, {1, 1, 1}},
        {"cube", {-1.5f, 1.5f, 0}, {0, 45, 60}, {1.5f, 0.5f, 1}},
        {"cube", {1.5f, 1.5f, 0}, {10, -20, 5}, {-1, 1, 1}},
        {"cube", {4, 1.5f, 0}, {70, 10, 0}, {0.8f, -1.2f, 0.6f}},
        {"cylinder", {-4, -1.5f, 0}, {30, 0, 20}, {1, 1, 1}},
        {"cylinder", {-1.5f, -1.5f, 0}, {-40, 25, 0}, {0.6f, 1, 1.4f}},
        {"cylinder", {1.5f, -1.5f, 0}, {15, 60, 10}, {1, 1, -1}},
        {"cylinder", {4, -1.5f, 0}, {80, 0, 45}, {-0.7f, 0.9f, 1}},
    };
    std::vector<GameObject*> objects;
    for (const Copy& c : copies) {
        GameObject& go = world().create(c.mesh);
        go.transform().setPosition(c.position);
        go.transform().setEulerAngles(c.euler);
        go.transform().setLocalScale(c.scale);
        auto* r = go.addComponent<MeshRenderer>();
        r->mesh = Mesh::primitive(c.mesh);
        r->setSharedMaterial(material);
        objects.push_back(&go);
    }

    auto draw = [&](std::vector<std::uint8_t>& px) {
        engine.frame(1.0 / 60);
        int w = 0, h = 0;
        ASSERT_TRUE(window->readFrame(px, w, h));
    };
    std::vector<std::uint8_t> together;
    draw(together);
    // Each on its own: where it shows, that is the picture expected of all of them together.
    std::vector<std::uint8_t> expected(together.size(), 0), alone;
    for (size_t i = 0; i < objects.size(); ++i) {
        for (size_t k = 0; k < objects.size(); ++k) objects[k]->setActive(k == i);
        draw(alone);
        int shown = 0;
        for (size_t p = 0; p < alone.size(); p += 4)
            if (alone[p] + alone[p + 1] + alone[p + 2] > 0) {
                ++shown;
                for (int c = 0; c < 4; ++c) expected[p + c] = alone[p + c];
            }
        EXPECT_GT(shown, 200) << copies[i].mesh << " " << i << " shows on its own";
    }
    int wrong = 0, covered = 0;
    for (size_t p = 0; p < together.size(); p += 4) {
        covered += expected[p] + expected[p + 1] + expected[p + 2] > 0;
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(together[p + c] - expected[p + c]) <= 2;
        wrong += !same;
    }
    EXPECT_GT(covered, 8 * 200);
    // A pixel or two along an edge may fall either way (the merged vertices are worked out on
    // the CPU, the instanced ones on the GPU); a wrong turn, scale, normal or winding shows as
    // whole faces.
    EXPECT_LE(wrong, 20) << wrong << " pixels differ between the copies drawn together and alone";

}
