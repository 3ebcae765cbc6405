#pragma once
// Vector and rotation types of the world, and the Euler-angle convention:
// Y up, +Z forward, +X right; Euler angles in degrees applied Z (roll), then X (pitch),
// then Y (yaw), read back in 0..360.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>

namespace kz {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colours are RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

Quat quatFromEuler(const Vec3& degrees);
// Degrees, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Normalised linear interpolation of rotations, factor clamped to 0..1.
Quat nlerp(const Quat& a, const Quat& b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
float wrap360(float degrees);
bool isFinite(const Vec3& v);
bool isFinite(const Quat& q);

// A colour written "#RRGGBB" or "#RRGGBBAA": exactly that many hexadecimal digits, nothing else
// (no signs, spaces or "0x"). False, with `out` untouched, for anything else.
bool parseHexColor(std::string_view text, Color& out);

}  // namespace kz
