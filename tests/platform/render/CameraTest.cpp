// Camera conversions: hand-computed positions, exact round trips, rays, main-camera look-up.
#include "RenderTestSupport.h"

#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace kz;

namespace {

// Tangent of 30 degrees, the half-height of the view one unit ahead for a vertical field of view
// of 60 degrees. The cases leave the camera's field of view at its default, so their numbers hold
// while that default is 60. At distance 10 the half-height is 5.77, which is where "top edge"
// lands on y = 600.
constexpr float kTan30 = 0.57735027f;

// Compares per component, so tol bounds each axis and not the distance between the points. A miss
// reports what, which names the case, and the test carries on.
void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct CameraCase {
    const char* name;
    Vec3 position, euler;
    bool ortho;
    Vec4 rect;
    Vec3 world;
    Vec3 screen;  // expected, pixels on an 800 × 600 screen; z = distance ahead
};

class CameraTest : public kztest::RenderFixture {
protected:
    // Fields the case doesn't list keep their defaults, and the expected numbers depend on them:
    // the orthographic rows need a half-height of 5 units, since y = 5 must land on 600. The game
    // object owns the returned camera, so the reference is dead once that object is destroyed.
    Camera& makeCamera(const CameraCase& c) {
        GameObject& go = world().create(c.name);
        go.transform().setPosition(c.position);
        go.transform().setEulerAngles(c.euler);
        auto* cam = go.addComponent<Camera>();
        cam->orthographic = c.ortho;
        cam->rect = c.rect;
        return *cam;
    }
};

}  // namespace

TEST_F(CameraTest, WorldToScreenMatchesHandComputedValuesAndRoundTrips) {
    // Width over height, 1.333. The horizontal half-extent is the vertical one times this: at
    // distance 10, 5.77 * 1.333 = 7.70 units reach the right edge.
    const float a = 800.f / 600.f;
    const Vec4 full{0, 0, 1, 1};
    // Screen y grows upwards from the bottom left. The last row divides by a negative depth, which
    // mirrors the point through the centre: (1, 1, -4) is right of and above the axis, yet lands
    // at about (270, 170), left of and below (400, 300).
    const CameraCase cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}, false, full, {0, 0, 10}, {400, 300, 10}},
        {"right edge", {0, 0, 0}, {0, 0, 0}, false, full, {10 * kTan30 * a, 0, 10}, {800, 300, 10}},
        {"top edge", {0, 0, 0}, {0, 0, 0}, false, full, {0, 10 * kTan30, 10}, {400, 600, 10}},
        {"lower-left quarter", {0, 0, 0}, {0, 0, 0}, false, full, {-5 * kTan30 * a, -5 * kTan30, 10}, {200, 150, 10}},
        {"moved back", {0, 0, -10}, {0, 0, 0}, false, full, {0, 0, 0}, {400, 300, 10}},
        // Yaw 90: the camera looks along +X and its right hand points to -Z.
        {"yawed right", {0, 0, 0}, {0, 90, 0}, false, full, {10, 0, -1}, {400 + 400 * (1 / (10 * kTan30 * a)), 300, 10}},
        // Pitch 90: looking straight down, the top of the screen is +Z.
        {"looking down", {0, 10, 0}, {90, 0, 0}, false, full, {0, 0, 5 * kTan30}, {400, 450, 10}},
        // Roll 90 (counter-clockwise): the camera's right points up, a point above appears on the right.
        {"rolled", {0, 0, 0}, {0, 0, 90}, false, full, {0, 5 * kTan30 * a, 10}, {600, 300, 10}},
        {"orthographic corner", {0, 0, 0}, {0, 0, 0}, true, full, {5 * a, 5, 3}, {800, 600, 3}},
        {"orthographic depth-free", {0, 0, 0}, {0, 0, 0}, true, full, {-2.5f * a, 0, 50}, {200, 300, 50}},
        // The right half of the screen: x from 400 to 800, aspect 400 / 600.
        {"right-half rect", {0, 0, 0}, {0, 0, 0}, false, {0.5f, 0, 0.5f, 1}, {0, 0, 10}, {600, 300, 10}},
        {"right-half rect edge", {0, 0, 0}, {0, 0, 0}, false, {0.5f, 0, 0.5f, 1}, {10 * kTan30 * (400.f / 600.f), 0, 10},
         {800, 300, 10}},
        {"behind the camera", {0, 0, 0}, {0, 0, 0}, false, full, {1, 1, -4}, {400 - 400 * (1 / (4 * kTan30 * a)), 300 - 300 * (1 / (4 * kTan30)), -4}},
    };
    for (const CameraCase& c : cases) {
        Camera& cam = makeCamera(c);
        const Vec3 s = cam.worldToScreenPoint(c.world);
        expectNear(s, c.screen, 1e-2f, std::string(c.name) + ": worldToScreenPoint");
        // Feeds back the computed s, not the table's value, so this checks the inverse alone. Its
        // z carries the distance ahead, without which a pixel would stand for a whole line of
        // points.
        expectNear(cam.screenToWorldPoint(s), c.world, 1e-4f, std::string(c.name) + ": screenToWorldPoint");
        const Vec3 v = cam.worldToViewportPoint(c.world);
        const Vec4 r = cam.pixelRect();
        // Viewport coordinates are relative to the camera's own rectangle, not the screen. For
        // "right-half rect" the rectangle starts at 400 and is 400 wide, so screen x 600 gives
        // (600 - 400) / 400 = 0.5. Depth passes through unchanged.
        expectNear(v, {(c.screen.x - r.x) / r.z, (c.screen.y - r.y) / r.w, c.screen.z}, 1e-4f,
                   std::string(c.name) + ": worldToViewportPoint");
        expectNear(cam.viewportToWorldPoint(v), c.world, 1e-4f, std::string(c.name) + ": viewportToWorldPoint");
        expectNear(cam.viewportToScreenPoint(v), s, 1e-3f, std::string(c.name) + ": viewport to screen");
        expectNear(cam.screenToViewportPoint(s), v, 1e-5f, std::string(c.name) + ": screen to viewport");
        // The GL matrices agree with the conversions (points in front only).
        if (c.screen.z > 0) {
            // Applied right to left: world to camera space, then projection. After the division by
            // w, clip coordinates run from -1 to 1 where the viewport runs from 0 to 1, hence v *
            // 2 - 1 below.
            Vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * Vec4(c.world, 1);
            EXPECT_NEAR(clip.x / clip.w, v.x * 2 - 1, 1e-4f) << c.name;
            EXPECT_NEAR(clip.y / clip.w, v.y * 2 - 1, 1e-4f) << c.name;
        }
        world().destroyNow(cam.gameObject());
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
    GameObject& go = world().create("cam");
    go.transform().setPosition({3, -2, 7});
    go.transform().setEulerAngles({20, 135, 10});
    auto* cam = go.addComponent<Camera>();
    cam->nearClipPlane = 0.5f;
    const Vec3 targets[] = {{3, -2, 0}, {-4, 1, 2}, {10, 5, -3}, {0, 0, 0}};
    for (const Vec3& t : targets) {
        const Vec3 s = cam->worldToScreenPoint(t);
        // A point behind the camera still gets a screen position, but the ray through that
        // position runs forwards and can't reach it.
        if (s.z <= 0) continue;
        // The depth is dropped on purpose: the pixel alone must fix the ray. The viewport call
        // further down passes v with its depth and must still give the same origin.
        const Ray ray = cam->screenPointToRay(Vec3(s.x, s.y, 0));
        // Unit length is what lets the dot product below serve directly as the distance along the
        // ray.
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
        // Origin on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - go.transform().position(), go.transform().forward()), 0.5f, 1e-4f);
        // The target lies on the ray.
        const float along = glm::dot(t - ray.origin, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_LT(glm::length(ray.getPoint(along) - t), 1e-3f);
        const Vec3 v = cam->worldToViewportPoint(t);
        const Ray vr = cam->viewportPointToRay(v);
        EXPECT_LT(glm::length(vr.origin - ray.origin), 1e-4f);
    }
    cam->orthographic = true;
    // Orthographic rays are parallel, so even a pixel near the corner must give the camera's
    // forward direction.
    const Ray o = cam->screenPointToRay(Vec2(10, 20));
    EXPECT_LT(glm::length(o.direction - go.transform().forward()), 1e-5f);
}

TEST_F(CameraTest, ConversionsFollowTheScreenSizeWithoutAWindow) {
    auto* cam = world().create("cam").addComponent<Camera>();
    // The size changes after the camera exists, so the conversions have to use the current size
    // and not one kept from creation.
    Screen::setSize(1920, 1080);
    expectNear(cam->worldToScreenPoint({0, 0, 5}), {960, 540, 5}, 1e-3f, "1080p centre");
    EXPECT_EQ(cam->pixelWidth(), 1920);
    EXPECT_NEAR(cam->aspect(), 1920.f / 1080.f, 1e-6f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject& other = world().create("Other");
    other.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);  // not tagged
    GameObject& a = world().create("A");
    a.setTag("MainCamera");
    auto* ca = a.addComponent<Camera>();
    GameObject& b = world().create("B");
    b.setTag("MainCamera");
    auto* cb = b.addComponent<Camera>();
    // Both tagged cameras qualify here, and the one created first wins.
    EXPECT_EQ(Camera::main(), ca);
    ca->setEnabled(false);
    EXPECT_EQ(Camera::main(), cb);
    b.setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled again so that the last check depends on the destruction and not on the flag. B is
    // still inactive and can't step in.
    ca->setEnabled(true);
    world().destroyNow(a);
    EXPECT_EQ(Camera::main(), nullptr);
}
