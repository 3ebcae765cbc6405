#include "combat/ScreenMarks.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

// The point where a ray from the screen centre along `dir` leaves the rectangle kept `margin`
// pixels inside the screen.
Vec2 edgePoint(Vec2 centre, Vec2 dir, float W, float H, float margin) {
    const float hx = std::max(1.f, W * 0.5f - margin), hy = std::max(1.f, H * 0.5f - margin);
    const float tx = dir.x != 0 ? hx / std::abs(dir.x) : 1e9f;
    const float ty = dir.y != 0 ? hy / std::abs(dir.y) : 1e9f;
    return centre + dir * std::min(tx, ty);
}

Vec2 unit(Vec2 v, Vec2 fallback) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-4f ? v / len : fallback;
}

}  // namespace

float hullRadiusOf(const GameObject& go, float fallback) {
    if (auto* sphere = go.getComponent<SphereCollider>()) {
        const Vec3 s = go.transform().lossyScale();
        return sphere->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    return fallback;
}

std::uint32_t markerSolidLayers() {
    return ~Layers::mask({"Ignore Raycast", "UI", "Shootable", "Player", "PlayerCollider", "Enemy", "Effects"});
}

ScreenMark screenMarkOf(const Camera& camera, const Vec3& p, float radius, float minSize, float edgeMargin) {
    ScreenMark m;
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const Vec2 centre{W * 0.5f, H * 0.5f};
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = tanY * (H > 0 ? W / H : 1);
    const Vec3 eye = camera.transform().position();
    const Vec3 c = Vec3(camera.worldToCameraMatrix() * Vec4(p, 1));
    const Vec3 onScreen = camera.worldToScreenPoint(p);
    const bool inView =
        c.z > camera.nearClipPlane && onScreen.x >= 0 && onScreen.x <= W && onScreen.y >= 0 && onScreen.y <= H;
    Vec2 arrowDir{0, 0};
    if (inView) {
        // Something solid between the camera and the thing hides it.
        const Vec3 toward = p - eye;
        const float along = glm::length(toward);
        RaycastHit hit;
        if (along > radius &&
            Physics::raycast(eye, toward / along, hit, along - radius, markerSolidLayers(), QueryTriggers::Ignore)) {
            m.hidden = true;
            // Point the way round the body that hides it.
            const Vec3 body = hit.collider ? hit.collider->transform().position() : hit.point;
            const Vec3 b = camera.worldToScreenPoint(body);
            arrowDir = unit(Vec2(onScreen.x - b.x, onScreen.y - b.y), Vec2(0, 1));
        } else {
            m.framed = true;
            m.position = {onScreen.x, onScreen.y};
            const float projected = c.z > 0 ? radius / (c.z * tanY) * H : 0;  // diameter in pixels
            m.size = std::max(minSize, projected * 1.35f);
            return m;
        }
    } else {
        // Off the screen or behind the camera: the direction in the camera's own axes keeps its
        // sign either way.
        arrowDir = unit(Vec2(c.x / tanX, c.y / tanY), Vec2(0, -1));
    }
    m.direction = arrowDir;
    m.position = edgePoint(centre, arrowDir, W, H, edgeMargin);
    return m;
}

}  // namespace kz
