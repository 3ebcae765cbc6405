#pragma once
// The immediate-mode overlay drawn over the 3D scene: textured and coloured rectangles in
// screen pixels, drawn in the order given at the end of the frame (after the scene and every
// overlay-draw callback). Rectangles are (x, y, width, height) with the origin at the top left
// and y downward, as the overlay's rectangles are everywhere. Headless, drawing does nothing.
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace kz {

struct OverlayPainter {
    // uv = (uMin, vMin, uMax, vMax) of the texture; the top edge of the rectangle shows vMax.
    // A null texture draws the tint as a plain colour.
    static void drawTexture(const Vec4& rect, const Texture* texture, const Color& tint = {1, 1, 1, 1},
                            const Vec4& uv = {0, 0, 1, 1});
    static void drawRect(const Vec4& rect, const Color& color) { drawTexture(rect, nullptr, color); }
    // One triangle: corners in overlay pixels (top-left origin, y down) with their texture
    // coordinates (v = 0 at the bottom of the texture).
    static void drawTriangle(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& uv0, const Vec2& uv1,
                             const Vec2& uv2, const Texture* texture, const Color& tint = {1, 1, 1, 1});
    // True while a window draws the frames (false headless).
    static bool active();
};

}  // namespace kz
