/*
 * Decides which windows own the screen and whether the flight HUD steps aside. Nothing is cached:
 * each query walks the world's live components again, so the answer follows activation, fading and
 * movement at once. The HUD query asks the window query first and looks at leading HUD elements
 * only when no window is up.
 */
#include "platform/ui/ScreenWindow.h"

#include "platform/core/GameObject.h"
#include "platform/core/SmallSort.h"
#include "platform/core/World.h"

#include <algorithm>
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"

namespace kz {

bool ScreenWindow::isUp() const {
    // The cheap tests come first. A group alpha of 0.01 or less counts as faded out, so a fade
    // need not reach exactly zero.
    if (!isActiveAndEnabled() || groupAlphaOf(gameObject()) <= 0.01f) return false;
    const std::optional<UiRect> r = screenRectOf(gameObject());
    if (!r) return false;
    const Vec2 c = r->center();
    // Edges count as inside. On a 1920 by 1080 screen a centre at (960, 540) is up, while one
    // parked at x = 2400 is not.
    return c.x >= 0 && c.y >= 0 && c.x <= static_cast<float>(Screen::width()) && c.y <= static_cast<float>(Screen::height());
}

void ScreenWindow::windowsUp(const World& world, std::vector<ScreenWindow*>& out) {
    out.clear();
    world.forEachObjectOfType<ScreenWindow>([&out](ScreenWindow* w) {
        if (w->isUp()) out.push_back(w);
        return false;
    });
    // Windows on a higher canvas go over the others (a loading screen or an ad over a mission's
    // briefing); on the same level the later one is on top.
    auto order = [](const ScreenWindow* w) {
        const Canvas* c = canvasOf(w->gameObject());
        return c ? c->sortingOrder : 0;
    };
    // The sort must be stable to keep the walk's order among equals: A, B, C with orders 0, 5, 0
    // become A, C, B.
    stableSortSmall(out.begin(), out.end(), [&](const ScreenWindow* a, const ScreenWindow* b) { return order(a) < order(b); });
}

bool ScreenWindow::anyUp(const World& world) {
    bool up = false;
    // The walk has to end at the first true result, because a later window would overwrite up.
    world.forEachObjectOfType<ScreenWindow>([&up](ScreenWindow* w) { return up = w->isUp(); });
    return up;
}

bool HudElement::hudSetAside(const World& world) {
    if (ScreenWindow::anyUp(world)) return true;
    bool hidden = false;
    // The final true includes inactive objects. A hidden leader is inactive by definition, so a
    // walk over active ones would miss it.
    world.forEachObjectOfType<HudElement>(
        [&hidden](HudElement* h) { return hidden = h->leads && !h->gameObject().activeInHierarchy(); }, true);
    return hidden;
}

void ScreenWindow::reflect(TypeBuilder<ScreenWindow>& t) { t.field("dim", &ScreenWindow::dim); }

KZ_REGISTER_COMPONENT(ScreenWindow);
KZ_REGISTER_COMPONENT(HudElement);

}  // namespace kz
