#pragma once
// Cameras: what the scene is drawn through, and the conversions between world, screen and
// viewport positions. Screen positions are pixels with the origin at the bottom left of the
// screen (Screen::width × Screen::height, also headless); viewport positions run 0..1 over the
// camera's own rectangle; the z of both is the distance in world units in front of the camera.
// The conversions are exact inverses of each other and need no window.
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/NamedEnum.h"

#include <string>
#include <vector>

namespace kz {

// A half line from origin along a unit direction.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

inline std::span<const EnumName<CameraClearFlags>> enumNames(CameraClearFlags) {
    static constexpr EnumName<CameraClearFlags> n[] = {{CameraClearFlags::Skybox, "Skybox"},
                                                        {CameraClearFlags::SolidColor, "SolidColor"},
                                                        {CameraClearFlags::DepthOnly, "DepthOnly"},
                                                        {CameraClearFlags::Nothing, "Nothing"}};
    return n;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::CameraClearFlags);

namespace kz {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Cameras draw in increasing depth; a later camera draws over an earlier one.
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 1};
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    // The part of the screen drawn into: x, y, width, height in 0..1 (bottom-left origin).
    Vec4 rect{0, 0, 1, 1};
    // Layers drawn (bit i = layer i); -1: every layer.
    int cullingMask = -1;
    // Every renderer drawn with this shader instead of its material's (empty: off).
    std::string replacementShader;

    static void reflect(TypeBuilder<Camera>& t);

    // The enabled camera of an active object tagged "MainCamera" (the first created), or null.
    static Camera* main();
    // Every camera component that exists (templates' too), in creation order; check
    // isActiveAndEnabled() before using one.
    static ComponentRange<Camera> instances();

    void setReplacementShader(std::string shader) { replacementShader = std::move(shader); }
    void resetReplacementShader() { replacementShader.clear(); }

    // The camera's rectangle on the screen in pixels (x, y, width, height).
    Vec4 pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;   // left-handed view: +Z ahead, no scale
    Mat4 cameraToWorldMatrix() const;
    Mat4 projectionMatrix() const;      // to clip space, depth -1..1 (GL)

    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    Vec3 screenToViewportPoint(const Vec3& screen) const;
    Vec3 viewportToScreenPoint(const Vec3& viewport) const;
    // Rays from the near plane through a point (z is ignored).
    Ray screenPointToRay(const Vec3& screen) const;
    Ray viewportPointToRay(const Vec3& viewport) const;
    Ray screenPointToRay(const Vec2& screen) const { return screenPointToRay(Vec3(screen, 0)); }
};

}  // namespace kz
