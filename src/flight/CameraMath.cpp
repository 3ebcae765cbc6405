/*
 * Builds a rotation from three perpendicular axes and blends rotations, with guards for input that
 * has no direction.
 */
#include "flight/CameraMath.h"


#include <algorithm>
#include <cmath>

namespace kz {

Quat lookRotation(const Vec3& forward, const Vec3& up, const Quat& fallback) {
    const float length = glm::length(forward);
    // The negated comparison also catches a NaN length, which would pass a plain "<=" test.
    if (!(length > 1e-9f) || !std::isfinite(length)) return fallback;
    const Vec3 f = forward / length;
    Vec3 u = glm::length(up) > 1e-9f ? glm::normalize(up) : Vec3(0, 1, 0);
    // An up almost parallel to f would make the cross product vanish. Looking straight up, f = (0,
    // 1, 0) takes +Z instead.
    if (std::abs(glm::dot(f, u)) > 0.9999f) u = std::abs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    // Left-handed basis: right = up × forward.
    const Vec3 right = glm::normalize(glm::cross(u, f));
    const Vec3 realUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, f)));
}

Quat slerpClamped(const Quat& from, const Quat& to, float t) {
    return glm::normalize(glm::slerp(from, to, std::clamp(t, 0.f, 1.f)));
}

}  // namespace kz
