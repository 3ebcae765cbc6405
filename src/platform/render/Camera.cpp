/*
 * Turns a camera's settings and its object's transform into matrices, pixel rectangles, rays and
 * conversions between world, viewport and screen positions. Nothing is cached: each call works
 * from the current fields, transform and screen size. Screen conversions go through viewport
 * space, with the pixel rectangle linking the two. Projection and conversions share one aspect
 * ratio, so drawn and computed positions agree.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace kz {

Camera::Camera() = default;
Camera::~Camera() = default;

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("rect", &Camera::rect)
        .field("cullingMask", &Camera::cullingMask)
        .field("replacementShader", &Camera::replacementShader)
        .op("ResetReplacementShader", &Camera::resetReplacementShader);
}

ComponentRange<Camera> Camera::instances() { return allComponents<Camera>(); }

Camera* Camera::main() {
    // The range also holds disabled cameras and templates, so each one is tested, and the first
    // match ends the search.
    for (Camera* c : allComponents<Camera>())
        if (c->alive() && c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

// Clamps the edges, not the size, so a part off the screen is cut away. On a screen 800 wide, x
// -0.25 with width 0.5 gives edges 0 and 0.25, so x 0 and width 200. A rectangle wholly outside
// ends with zero size.
Vec4 Camera::pixelRect() const {
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    const float x1 = std::clamp(rect.x + rect.z, 0.f, 1.f), y1 = std::clamp(rect.y + rect.w, 0.f, 1.f);
    return {x0 * W, y0 * H, std::max(0.f, x1 - x0) * W, std::max(0.f, y1 - y0) * H};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().w)); }

float Camera::aspect() const {
    Vec4 r = pixelRect();
    // An empty rectangle counts as square, which keeps a division by zero out of the projection.
    return r.w > 0 && r.z > 0 ? r.z / r.w : 1.f;
}

Mat4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    return glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}

// Inverse of cameraToWorldMatrix: moves the camera to the origin first, then undoes its rotation.
// The conjugate is the inverse only for a unit quaternion. For an unrotated camera at (0,0,-10),
// the world origin becomes (0,0,10).
Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Mat4(1), -t.position());
}

Mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                               nearClipPlane, farClipPlane);
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

namespace {
// Half extents of the view at distance 1 (perspective) or in world units (orthographic).
Vec2 halfExtents(const Camera& c) {
    // At 60 degrees t is about 0.577, so with aspect 2 the half extents are about 1.155 by 0.577.
    // Orthographic size 5 gives 10 by 5.
    const float a = c.aspect();
    if (c.orthographic) return {c.orthographicSize * a, c.orthographicSize};
    const float t = std::tan(glm::radians(c.fieldOfView) * 0.5f);
    return {t * a, t};
}
}  // namespace

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    const Vec3 c = Vec3(worldToCameraMatrix() * Vec4(world, 1));
    const Vec2 h = halfExtents(*this);
    // Perspective shrinks offsets with depth, while orthographic ignores it. At 60 degrees, a
    // point 10 ahead and 5.77 up lands on the top edge, y 1. In perspective, x and y are
    // meaningful only for z above 0: behind the camera they come out mirrored.
    const float d = orthographic ? 1.f : c.z;
    const float nx = c.x / (d * h.x), ny = c.y / (d * h.y);
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, c.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
    const Vec2 h = halfExtents(*this);
    // Undoes the division by depth, so v.z must be the wanted distance ahead. In perspective, z 0
    // gives the camera's own position whatever x and y are.
    const float d = orthographic ? 1.f : v.z;
    const Vec3 c((v.x * 2 - 1) * h.x * d, (v.y * 2 - 1) * h.y * d, v.z);
    return Vec3(cameraToWorldMatrix() * Vec4(c, 1));
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
    const Vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
    const Vec4 r = pixelRect();
    // An empty rectangle has no inverse mapping, so that coordinate becomes 0 instead of being
    // divided by zero.
    return {r.z > 0 ? (s.x - r.x) / r.z : 0.f, r.w > 0 ? (s.y - r.y) / r.w : 0.f, s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }
Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec3& v) const {
    Ray r;
    r.origin = viewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) {
        // Orthographic rays are all parallel; only their origins differ.
        r.direction = transform().forward();
    } else {
        // A second point on the same line of sight, one unit deeper, gives the direction. The
        // difference must be normalized because it is longer than 1 away from the view's centre:
        // about 1.155 at the middle of the top edge at 60 degrees.
        const Vec3 far = viewportToWorldPoint({v.x, v.y, nearClipPlane + 1});
        r.direction = glm::normalize(far - r.origin);
    }
    return r;
}

Ray Camera::screenPointToRay(const Vec3& s) const { return viewportPointToRay(screenToViewportPoint(s)); }

KZ_REGISTER_COMPONENT(Camera);

}  // namespace kz
