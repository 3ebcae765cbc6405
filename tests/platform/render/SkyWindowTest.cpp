// The sky as drawn in a real window: every pixel shows the part of the equirectangular picture
// its view ray points at, whichever way the camera looks, with the sky's turn applied, and
// without a seam where the longitude wraps round or a smear round the poles. Runs where a
// display is available (Xvfb in CI); skipped otherwise.
#include "RenderTestSupport.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace kz;

namespace {

constexpr float kPi = 3.14159265f;

// The picture: four latitude bands, the middle two cut into eight longitude bands. The two
// longitude bands beside the wrap-round (0 and 7) share a colour, and the polar bands are one
// colour each, so the seam and the poles must show one clean colour.
std::array<std::uint8_t, 3> bandColor(int lon, int lat) {
    if (lat == 3) return {240, 240, 240};
    if (lat == 0) return {20, 20, 90};
    if (lon == 7) lon = 0;
    return {static_cast<std::uint8_t>(30 + lon * 30), static_cast<std::uint8_t>(lat == 1 ? 60 : 200),
            static_cast<std::uint8_t>(220 - lon * 25)};
}

TextureRef bandPicture(int w, int h, TextureFilter filter) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = bandColor(x * 8 / w, y * 4 / h);  // row 0 is the bottom: the south pole
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    std::string err;
    auto t = Texture::fromPixels(w, h, std::move(px), "bands", err);
    t->filter = filter;
    return t;
}

}  // namespace

class SkyWindowTest : public kztest::WindowedRenderFixture {};

TEST_F(SkyWindowTest, EachPixelShowsThePictureWhereItsRayPoints) {
    if (!kztest::displayAvailable()) GTEST_SKIP() << "no DISPLAY: the windowed sky test needs one (xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(openWindow());

    GameObject& camObj = world().create("Cam");
    camObj.setTag("MainCamera");
    auto* cam = camObj.addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->fieldOfView = 70;
    auto* settings = world().create("RenderSettings").addComponent<RenderSettings>();

    struct View {
        const char* what;
        Vec3 euler;
        float turn;  // the sky's _Rotation, degrees
    };
    const View views[] = {
        {"ahead", {0, 0, 0}, 0},
        {"right", {0, 90, 0}, 0},
        {"behind: the wrap-round", {10, 181, 25}, 0},
        {"left, tilted", {20, 270, 30}, 0},
        {"up: the north pole", {-88, 40, 0}, 0},
        {"down: the south pole", {85, 0, 0}, 0},
        {"the sky turned", {0, 30, 0}, 90},
    };
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Bilinear}) {
        auto sky = std::make_shared<Material>("skybox");
        sky->setMainTexture(bandPicture(512, 256, filter));
        settings->skyboxMaterial = sky;
        for (const View& v : views) {
            sky->setFloat("_Rotation", v.turn);
            camObj.transform().setEulerAngles(v.euler);
            engine.frame(1.0 / 60);
            std::vector<std::uint8_t> px;
            int w = 0, h = 0;
            ASSERT_TRUE(window->readFrame(px, w, h));
            int checked = 0, wrong = 0;
            std::string first;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Vec3 d = glm::normalize(cam->screenPointToRay(Vec2(x + 0.5f, y + 0.5f)).direction);
                    const float lat = std::asin(std::clamp(d.y, -1.f, 1.f));
                    float u = std::atan2(d.x, d.z) / (2 * kPi) + 0.5f + v.turn / 360.f;
                    u -= std::floor(u);
                    const float vv = lat / kPi + 0.5f;
                    const int lon = std::min(7, static_cast<int>(u * 8)), band = std::min(3, static_cast<int>(vv * 4));
                    // Away from the edges between bands of different colours (filtering blends
                    // there): a margin of 4 degrees on the sphere.
                    const float margin = 4 * kPi / 180;
                    const float toLat = std::min(std::abs(vv * 4 - std::round(vv * 4)), 1.f) * kPi / 4;
                    const float toLon = std::abs(u * 8 - std::round(u * 8)) * (2 * kPi / 8) * std::cos(lat);
                    const int edgeLon =
                        static_cast<int>(std::round(u * 8)) % 8;  // the edge between edgeLon-1 and edgeLon
                    const bool lonEdgeShows = band == 1 || band == 2 ? edgeLon != 0 : false;
                    if (toLat < margin && std::round(vv * 4) > 0 && std::round(vv * 4) < 4) continue;
                    if (lonEdgeShows && toLon < margin) continue;
                    const auto want = bandColor(lon, band);
                    const std::uint8_t* got = &px[(static_cast<size_t>(y) * w + x) * 4];
                    ++checked;
                    bool ok = true;
                    for (int c = 0; c < 3; ++c) ok = ok && std::abs(got[c] - want[c]) <= 3;
                    if (!ok && wrong++ == 0)
                        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                                std::to_string(got[0]) + " " + std::to_string(got[1]) + " " + std::to_string(got[2]) +
                                ", the picture has " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                                std::to_string(want[2]);
                }
            EXPECT_GT(checked, w * h / 4) << v.what;
            EXPECT_EQ(wrong, 0) << v.what << (filter == TextureFilter::Point ? " (unfiltered)" : " (filtered)") << ": "
                                << wrong << " of " << checked << " pixels wrong, first " << first;
        }
    }
}
