#pragma once
// Nine-slice geometry: a picture cut by its border into corners, edges and middle, laid over a
// rectangle so the corners keep their size, the edges stretch along their side and the middle
// fills the rest. Where the rectangle is narrower (or lower) than its two borders, both shrink
// in proportion, so a button never turns inside out.
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace kz {

struct SlicePart {
    UiRect rect;  // screen pixels, origin bottom-left
    Vec4 uv;      // (uMin, vMin, uMax, vMax), v = 0 at the bottom of the texture
};

// border = (left, bottom, right, top) in texture pixels; pixelsPerTexel = how many screen pixels
// one texture pixel of the border covers. Empty parts (a zero border) are left out.
void nineSlice(const UiRect& rect, int textureWidth, int textureHeight, const Vec4& border, float pixelsPerTexel,
               std::vector<SlicePart>& out);

}  // namespace kz
