#pragma once
// Where a UI element sits inside its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of itself), a size delta and its offset. The offset is the object's own
// local position (x, y), so moving a window to local (0, 0, 0) puts it at its anchor point —
// the way the game shows its windows. Units are canvas units, origin bottom-left, y up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size

    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // The element's rectangle given its parent's, before scale (scale applies around the pivot).
    UiRect rectIn(const UiRect& parent) const;

    static void reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace kz
