#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace kz {

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quat quatFromEuler(const Vec3& d) {
    // Applied to a vector: roll about Z first, then pitch about X, then yaw about Y.
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

float wrap360(float a) {
    float r = std::fmod(a, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    // Values like -0.00001 wrap to 359.99999; snap them to 0 so read-backs stay stable.
    if (360.f - r < 1e-4f) r = 0;
    return r;
}

Vec3 eulerFromQuat(const Quat& q) {
    // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto M = [&](int row, int col) { return m[col][row]; };
    float sx = std::clamp(-M(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(M(0, 2), M(2, 2));
        z = std::atan2(M(1, 0), M(1, 1));
    } else {
        // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
        z = 0;
        y = std::atan2(-M(2, 0), M(0, 0));
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
}

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool isFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool parseHexColor(std::string_view text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t k = 1; k < text.size(); k += 2) {
        int value = 0;
        for (size_t d = k; d < k + 2; ++d) {
            const char c = text[d];
            const int x = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (x < 0) return false;
            value = value * 16 + x;
        }
        ch[k / 2] = static_cast<float>(value) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace kz
