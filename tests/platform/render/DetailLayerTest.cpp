// The lit shader's detail layer, drawn in a real window: a surface seen close up shows the
// detail map's fine grain over its own smooth map, and the grain fades out with distance, so
// far away the surface looks as its map alone. Runs where a display is available.
#include "RenderTestSupport.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

#include <cmath>
#include <cstdlib>

using namespace kz;

namespace {

TextureRef picture(int size, bool checker) {
    std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            const std::uint8_t g = checker ? (((x / 4) + (y / 4)) % 2 ? 190 : 66) : 160;
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    std::string err;
    return Texture::fromPixels(size, size, std::move(px), checker ? "detail" : "plain", err);
}

// Mean step between neighbouring pixels in the middle of the frame: the grain on screen.
float grain(const std::vector<std::uint8_t>& px, int w, int h) {
    double sum = 0;
    int n = 0;
    for (int y = h / 3; y < 2 * h / 3; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x, ++n)
            sum += std::abs(px[(static_cast<size_t>(y) * w + x) * 4 + 1] - px[(static_cast<size_t>(y) * w + x + 1) * 4 + 1]);
    return static_cast<float>(sum / n);
}

}  // namespace

class DetailLayerTest : public kztest::WindowedRenderFixture {};

TEST_F(DetailLayerTest, CloseUpTheSurfaceShowsTheDetailAndFarAwayItFades) {
    if (!kztest::displayAvailable()) GTEST_SKIP() << "no DISPLAY: the windowed test needs one (xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(openWindow());

    GameObject& camObj = world().create("Cam");
    camObj.setTag("MainCamera");
    auto* cam = camObj.addComponent<Camera>();
    cam->fieldOfView = 50;
    cam->farClipPlane = 5000;
    // A sun shining along +Z lights the side the camera sees; some ambient light besides.
    world().create("Sun").addComponent<Light>()->lightType = LightType::Directional;
    RenderSettings::setAmbient({0.3f, 0.3f, 0.3f, 1});
    GameObject& planet = world().create("Planet");
    planet.transform().setLocalScale(Vec3(100));
    auto* r = planet.addComponent<MeshRenderer>();
    r->mesh = Mesh::primitive("sphere");
    auto mat = std::make_shared<Material>("lit");
    mat->setMainTexture(picture(64, false));
    mat->setTexture("_DetailTex", picture(64, true));
    mat->setFloat("_DetailScale", 40);
    mat->setFloat("_DetailDistance", 150);
    r->setMaterial(mat);

    auto shoot = [&](float distance, float scale) {
        mat->setFloat("_DetailScale", scale);
        camObj.transform().setPosition({0, 0, -50 - distance});  // the sphere's surface is 50 from its centre
        engine.frame(1.0 / 60);
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(window->readFrame(px, w, h));
        return grain(px, w, h);
    };
    const float closeWithout = shoot(20, 0), closeWith = shoot(20, 40), farWith = shoot(1500, 40);
    EXPECT_GT(closeWith, closeWithout + 3) << "close up, the detail's grain shows (" << closeWith << " against " << closeWithout << ", far " << farWith << ")";
    EXPECT_LT(farWith, 1) << "far away it has faded out";
    EXPECT_LT(closeWithout, 2) << "the plain map alone is smooth";
}
