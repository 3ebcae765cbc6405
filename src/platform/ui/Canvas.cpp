/*
 * Derives the scale between screen pixels and canvas units from the current screen size on each
 * call, so nothing is cached that a resize could leave stale; rect() divides the screen by that
 * scale.
 */
#include "platform/ui/Canvas.h"

#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace kz {

float Canvas::scaleFactor() const {
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms gives a weighted geometric mean: a 3840x1080 screen against 1920x1080 at
    // match 0.5 has logs 1 and 0, so the scale is 2^0.5, about 1.41.
    const float logW = std::log2(sw / referenceResolution.x), logH = std::log2(sh / referenceResolution.y);
    const float s = std::exp2(logW + (logH - logW) * m);
    // A zero screen dimension makes s 0 or NaN; both fail this comparison, so the floor keeps the
    // division in rect() finite.
    return s > 1e-4f ? s : 1e-4f;
}

UiRect Canvas::rect() const {
    const float s = scaleFactor();
    return {0, 0, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

KZ_REGISTER_COMPONENT(Canvas);
KZ_REGISTER_COMPONENT(CanvasGroup);

}  // namespace kz
