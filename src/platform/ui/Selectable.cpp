/*
 * Keeps the state behind a widget's look and holds the one selected object that all widgets share.
 * Pointer events only set flags; the frame step turns those flags and the interactable test into a
 * tint. Pressing a widget also selects it, which replaces the previous selection.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace kz {

namespace {
Ref<GameObject>& selected() {
    // A function-local static is built on first use, so callers need not care about initialization
    // order between source files.
    static Ref<GameObject> s;
    return s;
}
}  // namespace

GameObject* EventSystem::currentSelectedGameObject() { return selected().get(); }
void EventSystem::setSelectedGameObject(GameObject* go) { selected() = Ref<GameObject>(go); }

bool Selectable::isInteractable() const { return interactable && groupsInteractable(); }

// Walks from the element itself up to the root. A group's own flag is tested before
// ignoreParentGroups, so a group that cuts off its parents can still block its children.
bool Selectable::groupsInteractable() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
        if (!g) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Selectable::select() { EventSystem::setSelectedGameObject(&gameObject()); }

void Selectable::onPointerDown(PointerEvent&) {
    if (!isInteractable()) return;
    pressed_ = true;
    select();
}

// Released without an interactable test, so a widget switched off while held does not stay
// pressed.
void Selectable::onPointerUp(PointerEvent&) { pressed_ = false; }

// Both flags are dropped here so that a widget disabled under the pointer does not return with a
// stale pressed or highlighted tint.
void Selectable::onDisable() {
    pressed_ = false;
    hovered_ = false;
}

void Selectable::eachFrame() {
    Image* target = targetGraphic.get();
    if (!target) target = getComponent<Image>();
    if (!target) return;
    // The order sets the priority: disabled beats pressed, and pressed beats hovered. The tint is
    // rewritten on each call, so a colour set elsewhere on the target does not last.
    if (!isInteractable()) target->tint = disabledColor;
    else if (pressed_) target->tint = pressedColor;
    else if (hovered_) target->tint = highlightedColor;
    else target->tint = normalColor;
}

Selectable* findFirstSelectable(GameObject& root) {
    if (root.activeInHierarchy())
        for (const auto& c : root.components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && c->alive() && s->enabled() && s->isInteractable())
                return s;
    // Depth first: a child's whole subtree is searched before its next sibling.
    for (Transform* child : root.transform().children())
        if (Selectable* s = findFirstSelectable(child->gameObject())) return s;
    return nullptr;
}

}  // namespace kz
