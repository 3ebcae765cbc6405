/*
 * Cuts both the rectangle and the texture at four positions per axis and pairs the resulting
 * cells, giving up to nine parts, bottom row first. Any earlier content of out is discarded, even
 * when the input is empty.
 */
#include "platform/ui/NineSlice.h"

#include <algorithm>

namespace kz {

void nineSlice(const UiRect& r, int tw, int th, const Vec4& border, float pixelsPerTexel, std::vector<SlicePart>& out) {
    out.clear();
    if (tw <= 0 || th <= 0 || r.w <= 0 || r.h <= 0) return;
    const float bl = std::clamp(border.x, 0.f, static_cast<float>(tw)), bb = std::clamp(border.y, 0.f, static_cast<float>(th));
    // The far border gets only what the near one leaves: in a 64-pixel texture, borders of 40 and
    // 40 become 40 and 24, so the uv cuts never cross.
    const float br = std::clamp(border.z, 0.f, static_cast<float>(tw) - bl), bt = std::clamp(border.w, 0.f, static_cast<float>(th) - bb);
    float left = bl * pixelsPerTexel, right = br * pixelsPerTexel, bottom = bb * pixelsPerTexel, top = bt * pixelsPerTexel;
    if (left + right > r.w) {
        // Borders of 20 and 40 in a width of 30 give k 0.5, so 10 and 20, and the middle column
        // vanishes. The uv cuts below still use the unshrunk borders, so corners are squeezed, not
        // cropped.
        const float k = r.w / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.h) {
        const float k = r.h / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.w - right, r.x + r.w};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.h - top, r.y + r.h};
    const float us[4] = {0, bl / static_cast<float>(tw), 1 - br / static_cast<float>(tw), 1};
    const float vs[4] = {0, bb / static_cast<float>(th), 1 - bt / static_cast<float>(th), 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            if (w <= 0 || h <= 0) continue;
            out.push_back({{xs[col], ys[row], w, h}, {us[col], vs[row], us[col + 1], vs[row + 1]}});
        }
}

}  // namespace kz
