#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"

namespace kz {

Vec2 RectTransform::anchoredPosition() const {
    const Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    const Vec3 old = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, old.z});
}

UiRect RectTransform::rectIn(const UiRect& parent) const {
    // Anchors span a region of the parent; sizeDelta adds to it; the pivot sits at the anchor
    // reference point plus the offset.
    const float ax0 = parent.x + parent.w * anchorMin.x, ax1 = parent.x + parent.w * anchorMax.x;
    const float ay0 = parent.y + parent.h * anchorMin.y, ay1 = parent.y + parent.h * anchorMax.y;
    const Vec3 scale = transform().localScale();
    const float w = (ax1 - ax0 + sizeDelta.x) * scale.x;
    const float h = (ay1 - ay0 + sizeDelta.y) * scale.y;
    // The reference point is where the pivot would be with no offset.
    const float refX = ax0 + (ax1 - ax0) * pivot.x;
    const float refY = ay0 + (ay1 - ay0) * pivot.y;
    const Vec2 offset = anchoredPosition();
    const float px = refX + offset.x, py = refY + offset.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

KZ_REGISTER_COMPONENT(RectTransform);

}  // namespace kz
