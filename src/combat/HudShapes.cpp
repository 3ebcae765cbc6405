/*
 * Builds the shapes from untextured triangles: a line is a rectangle of two, an arrow is a single
 * one, and brackets are made of lines.
 */
#include "combat/HudShapes.h"

#include "platform/render/Overlay.h"

#include <cmath>

namespace kz::hud {

void line(const Vec2& a, const Vec2& b, float width, const Color& color) {
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Points that coincide have no direction, and the division below would be by zero.
    if (len <= 0) return;
    // Half the width, at right angles to the stroke: from (0, 0) to (10, 0) with width 2 it is (0,
    // 1), so the stroke covers y from -1 to 1.
    const Vec2 n = Vec2(-d.y, d.x) * (width * 0.5f / len);
    const Vec2 uv{0, 0};
    OverlayPainter::drawTriangle(a + n, b + n, b - n, uv, uv, uv, nullptr, color);
    OverlayPainter::drawTriangle(a + n, b - n, a - n, uv, uv, uv, nullptr, color);
}

void arrow(const Vec2& tip, const Vec2& direction, float length, const Color& color) {
    const Vec2 back = tip - direction * length;
    // The base is 1.1 times the length across. The direction is not normalised here, so a longer
    // vector would enlarge the head.
    const Vec2 side = Vec2(-direction.y, direction.x) * (length * 0.55f);
    const Vec2 uv{0, 0};
    OverlayPainter::drawTriangle(tip, back + side, back - side, uv, uv, uv, nullptr, color);
}

void brackets(const Vec2& centre, float side, float width, bool closed, const Color& color) {
    const float h = side * 0.5f;
    if (closed) {
        // The sides run past the corners by half a stroke, so the corners are square.
        const float e = h + width * 0.5f;
        line(centre + Vec2(-e, -h), centre + Vec2(e, -h), width, color);
        line(centre + Vec2(-e, h), centre + Vec2(e, h), width, color);
        // The uprights stop where the horizontal strokes begin, so a translucent colour is not
        // laid twice at the corners.
        line(centre + Vec2(-h, -h + width * 0.5f), centre + Vec2(-h, h - width * 0.5f), width, color);
        line(centre + Vec2(h, -h + width * 0.5f), centre + Vec2(h, h - width * 0.5f), width, color);
        return;
    }
    // For a side of 100 each arm is 30 long, which leaves a gap of 40 between two corners.
    const float arm = side * 0.3f;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const Vec2 corner = centre + Vec2(sx * h, sy * h);
            line(corner + Vec2(sx * width * 0.5f, 0), corner - Vec2(sx * arm, 0), width, color);
            line(corner - Vec2(0, sy * width * 0.5f), corner - Vec2(0, sy * arm), width, color);
        }
}

}  // namespace kz::hud
