/*
 * Brings one object to another's place, by a blend or in one go, using layout data where both
 * objects have it.
 */
#include "missions/Placement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace kz {

void lerpPlacement(Transform& t1, const Transform& t2, float t) {
    // A factor above 1, as a long frame can give, lands on the target instead of passing it.
    t = std::clamp(t, 0.f, 1.f);
    t1.setPositionAndRotation(lerp(t1.position(), t2.position(), t), nlerp(t1.rotation(), t2.rotation(), t));
}

void putAt(GameObject& item, const GameObject& place) {
    auto* to = item.getComponent<RectTransform>();
    const auto* from = place.getComponent<RectTransform>();
    // One RectTransform alone is not enough: the item then takes just the world position.
    if (to && from) {
        to->anchorMin = from->anchorMin;
        to->anchorMax = from->anchorMax;
        to->pivot = from->pivot;
        to->setAnchoredPosition(from->anchoredPosition());
        return;
    }
    item.transform().setPosition(place.transform().position());
}

}  // namespace kz
