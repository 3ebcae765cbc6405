/*
 * Works out where an element lies, how opaque its groups make it and whether it stops pointers, by
 * following its transform parents. canvasRectOf gives canvas units, screenRectOf multiplies them
 * by the canvas scale, and screenCornersOf turns that rectangle about the pivot; without a canvas
 * the result is empty all the way through. Nothing is cached, so each call walks up the tree
 * again.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

#include <cmath>

namespace kz {

Canvas* canvasOf(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) return c;
    return nullptr;
}

std::optional<UiRect> canvasRectOf(const GameObject& go) {
    // A canvas ends the recursion with its own rectangle, even if it also has a RectTransform.
    // Reaching the root without one gives no rectangle.
    if (Canvas* c = go.getComponent<Canvas>()) return c->rect();
    const Transform* parent = go.transform().parent();
    if (!parent) return std::nullopt;
    std::optional<UiRect> p = canvasRectOf(parent->gameObject());
    if (!p) return std::nullopt;
    if (RectTransform* rt = go.getComponent<RectTransform>()) return rt->rectIn(*p);
    return p;
}

std::optional<UiRect> screenRectOf(const GameObject& go) {
    std::optional<UiRect> r = canvasRectOf(go);
    Canvas* c = canvasOf(go);
    if (!r || !c) return std::nullopt;
    const float s = c->scaleFactor();
    return UiRect{r->x * s, r->y * s, r->w * s, r->h * s};
}

bool placeAtScreenPoint(GameObject& go, Vec2 screen) {
    std::optional<UiRect> r = canvasRectOf(go);
    Canvas* c = canvasOf(go);
    if (!r || !c) return false;
    const float s = c->scaleFactor();
    Vec2 pivot{0.5f, 0.5f};
    if (const RectTransform* rt = go.getComponent<RectTransform>()) pivot = rt->pivot;
    // Where the pivot is now, in canvas units; the offset is the local position, so moving it by
    // the difference puts the pivot on the point.
    const Vec2 now{r->x + r->w * pivot.x, r->y + r->h * pivot.y};
    // At scale 2 the screen point 400, 300 is 200, 150 in canvas units; with the pivot now at 150,
    // 150 the element moves by 50, 0. Its z stays.
    const Vec2 delta = screen / s - now;
    const Vec3 p = go.transform().localPosition();
    go.transform().setLocalPosition({p.x + delta.x, p.y + delta.y, p.z});
    return true;
}

float groupAlphaOf(const GameObject& go) {
    float a = 1;
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
        if (!g) continue;
        a *= g->alpha;
        // The group that ignores its parents still counts itself: 0.5 below such a group of 0.8,
        // itself below 0.1, gives 0.4.
        if (g->ignoreParentGroups) break;
    }
    return a;
}

float screenTurnOf(const GameObject& go) {
    const Quat& q = go.transform().localRotation();
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    float turn = go.transform().localEulerAngles().z;
    // 350 degrees becomes -10.
    if (turn > 180) turn -= 360;
    return turn;
}

std::array<Vec2, 4> turnedCorners(const UiRect& r, Vec2 pivot, float degrees) {
    const Vec2 p{r.x + r.w * pivot.x, r.y + r.h * pivot.y};
    const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
    auto turn = [&](float x, float y) {
        const Vec2 d{x - p.x, y - p.y};
        // With y upward this turns counter-clockwise: at 90 degrees a corner 10 to the right of
        // the pivot lands 10 above it.
        return Vec2{p.x + d.x * c - d.y * s, p.y + d.x * s + d.y * c};
    };
    return {turn(r.x, r.y), turn(r.x + r.w, r.y), turn(r.x + r.w, r.y + r.h), turn(r.x, r.y + r.h)};
}

std::optional<std::array<Vec2, 4>> screenCornersOf(const GameObject& go) {
    const std::optional<UiRect> r = screenRectOf(go);
    if (!r) return std::nullopt;
    const RectTransform* rt = go.getComponent<RectTransform>();
    return turnedCorners(*r, rt ? rt->pivot : Vec2{0.5f, 0.5f}, screenTurnOf(go));
}

bool blocksRaycasts(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
        if (!g) continue;
        // Tested before ignoreParentGroups, so a group's own setting counts even when it shuts out
        // those above.
        if (!g->blocksRaycasts) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

}  // namespace kz
