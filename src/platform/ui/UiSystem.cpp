/*
 * Routes pointers and keys to UI elements and draws the canvases through OverlayPainter. pollInput
 * turns the mouse, the touches and queued taps into calls of route, which finds the top element
 * with hitTest and sends events to handlers at or above it; arrows and Return act on the selected
 * widget. beginOverlay draws the canvas trees, endOverlay the open windows over them. Hit tests
 * and drawing rely on windowsUp_ and hudAside_ as refreshWindows last left them, so pollInput and
 * beginOverlay call it first.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/SmallSort.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NineSlice.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
UiSystem* currentUi = nullptr;

// Gives the nearest component, from go upwards, that is a live and enabled pointer handler and
// satisfies pred, or null. This is how a press on a caption reaches the button around it.
template <typename Pred>
Component* bubble(GameObject* go, Pred pred) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->alive() && c->isActiveAndEnabled() && pred(*h))
                return c.get();
    return nullptr;
}

// Asked again before a stored handler is called, because the component may have been destroyed or
// disabled since the press or hover began.
PointerHandler* handler(const Ref<Component>& c) {
    Component* comp = c.get();
    return comp && comp->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(comp) : nullptr;
}

// An element takes the pointer when it shows an image that is a raycast target, or when it is
// a widget or pointer handler itself.
bool takesPointer(const GameObject& go) {
    for (const auto& c : go.components()) {
        if (!c->alive() || !c->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get())) {
            // An image that is no raycast target does not settle the question; another component
            // may still take the pointer.
            if (img->raycastTarget) return true;
        } else if (dynamic_cast<const PointerHandler*>(c.get())) {
            return true;
        }
    }
    return false;
}

// Overlay rectangles are pixels from the top-left, y downward.
Vec4 toOverlay(const UiRect& r, float screenH) { return {r.x, screenH - (r.y + r.h), r.w, r.h}; }

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// Each system remembers the one before it and puts it back when destroyed, so nested systems have
// to go in the reverse order of their creation.
UiSystem::UiSystem() : previous_(currentUi) { currentUi = this; }
UiSystem::~UiSystem() { currentUi = previous_; }
UiSystem* UiSystem::current() { return currentUi; }

void UiSystem::sortedCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    // Root canvases only: a canvas under another one is drawn as part of its tree.
    world().forEachObjectOfType<Canvas>([&out](Canvas* c) {
        if (!c->transform().parent() || !canvasOf(c->transform().parent()->gameObject())) out.push_back(c);
        return false;
    });
    // A stable sort, so canvases with equal sortingOrder keep the order in which they were found.
    // Drawing and hit testing both use this list and so agree on which canvas is on top.
    stableSortSmall(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UiSystem::refreshWindows() {
    ScreenWindow::windowsUp(world(), windowsUp_);
    hudAside_ = !windowsUp_.empty() || HudElement::hudSetAside(world());
}

// Asked by drawTree at each object on its way down, so looking at the object alone is enough. Open
// windows step aside here because endOverlay draws them later, above the veil.
bool UiSystem::stepsAside(const GameObject& go) const {
    if (!hudAside_) return false;
    if (auto* h = go.getComponent<HudElement>(); h && h->isActiveAndEnabled()) return true;
    if (auto* w = go.getComponent<ScreenWindow>(); w && w->isUp()) return true;
    return false;
}

// Judges a single element without a walk from the root, hence the look through all its parents for
// a HUD element.
bool UiSystem::shows(const GameObject& element) const {
    if (!element.activeInHierarchy() || groupAlphaOf(element) <= 0.001f) return false;
    if (!hudAside_) return true;
    for (const Transform* t = &element.transform(); t; t = t->parent())
        if (auto* h = t->gameObject().getComponent<HudElement>(); h && h->isActiveAndEnabled()) return false;
    return true;
}

// Appends the elements under the point in drawing order, parents before children. An inactive
// object, one that lets pointers through or a HUD element set aside drops its whole subtree.
// insideWindow is passed down, so whatever lies below an open window counts as part of it.
void UiSystem::collectTargets(GameObject& go, const UiRect& parent, float scale, std::vector<GameObject*>& out,
                              Vec2 screen, bool insideWindow) const {
    if (!go.activeInHierarchy()) return;
    if (!blocksRaycasts(go)) return;
    if (hudAside_)
        if (auto* h = go.getComponent<HudElement>(); h && h->isActiveAndEnabled()) return;
    if (!windowsUp_.empty())
        if (auto* w = go.getComponent<ScreenWindow>(); w && w->isUp()) insideWindow = true;
    UiRect rect = parent;
    if (auto* rt = go.getComponent<RectTransform>()) rect = rt->rectIn(parent);
    // While a window is up only the windows take the pointer.
    if ((go.getComponent<Canvas>() == nullptr || go.transform().parent()) && (insideWindow || windowsUp_.empty())) {
        // Only the test uses pixels; rect stays in canvas units because the children's rectIn
        // builds on it.
        const UiRect px{rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale};
        if (px.contains(screen) && takesPointer(go)) out.push_back(&go);
    }
    // Children are visited even when the point misses this element, since a child can reach beyond
    // its parent's rectangle.
    for (Transform* child : go.transform().children())
        collectTargets(child->gameObject(), rect, scale, out, screen, insideWindow);
}

// Refills canvases_ and targets_, which are shared scratch lists, so no caller may be looping over
// either of them while it calls this.
GameObject* UiSystem::hitTest(Vec2 screen) const {
    sortedCanvases(canvases_);
    targets_.clear();
    for (Canvas* c : canvases_) {
        const UiRect root = c->rect();
        const float s = c->scaleFactor();
        if (takesPointer(c->gameObject()) && windowsUp_.empty()) {
            // A canvas's own image covers the whole screen.
            if (UiRect{root.x * s, root.y * s, root.w * s, root.h * s}.contains(screen)) targets_.push_back(&c->gameObject());
        }
        for (Transform* child : c->transform().children())
            collectTargets(child->gameObject(), root, s, targets_, screen, false);
    }
    return targets_.empty() ? nullptr : targets_.back();  // drawn last = on top
}

Dropdown* UiSystem::openDropdown() const {
    Dropdown* open = nullptr;
    world().forEachObjectOfType<Dropdown>([&open](Dropdown* d) {
        if (d->expanded() && d->isActiveAndEnabled()) open = d;
        return open != nullptr;
    });
    return open;
}

// Handles one pointer for one frame. A down chooses the handlers and returns; on later frames a
// held pointer drags and a released one finishes the press. The handlers are kept from press to
// release, so a drag goes on reaching its handler after the pointer has left it.
void UiSystem::route(PointerState& p, bool down, bool up, bool held, Vec2 position) {
    PointerEvent e;
    e.pointerId = p.id;
    // Taken before p.position is overwritten, or the delta would come out as zero.
    e.delta = position - p.position;
    e.position = position;
    p.position = position;

    // Hover (mouse only): enter and exit as the top-most element changes.
    if (p.id < 0) {
        GameObject* over = hitTest(position);
        Component* h = bubble(over, [](PointerHandler& x) { return x.handlesHover(); });
        // Handlers are compared, not objects, so moving between the children of one button sends
        // no exit and enter.
        if (h != p.hover.get()) {
            if (PointerHandler* old = handler(p.hover)) old->onPointerExit(e);
            p.hover = Ref<Component>(h);
            if (h) dynamic_cast<PointerHandler*>(h)->onPointerEnter(e);
        }
    }

    if (down) {
        p.down = true;
        p.pressPosition = position;
        e.pressPosition = position;
        // An open drop-down list sits on top of everything.
        p.listPressed = nullptr;
        p.listIndex = -1;
        if (Dropdown* d = openDropdown()) {
            const float s = canvasOf(d->gameObject()) ? canvasOf(d->gameObject())->scaleFactor() : 1;
            // Option rectangles are in canvas units and the position is in pixels: at scale 2 an
            // option at 100, 50 sized 200 by 30 is tested as 200, 100 sized 400 by 60. A hit
            // returns below, so whatever lies under the list gets no down event.
            for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
                UiRect r = d->optionRect(i);
                if (UiRect{r.x * s, r.y * s, r.w * s, r.h * s}.contains(position)) {
                    p.listPressed = Ref<Dropdown>(d);
                    p.listIndex = i;
                }
            }
            if (p.listPressed) {
                if (p.id < 0) Input::captureMouseButton(0);
                return;
            }
        }
        GameObject* hit = hitTest(position);
        if (!hit) {
            if (Dropdown* d = openDropdown()) d->hide();  // a press anywhere else closes the list
            return;
        }
        // Reached only when an element took the press; one that hit nothing has returned without
        // capturing the button.
        if (p.id < 0) Input::captureMouseButton(0);
        p.pressedObject = Ref<GameObject>(hit);
        e.pressed = hit;
        // Down, click and drag are searched for separately, so a button inside a draggable panel
        // can take the click while the panel takes the drag.
        Component* ph = bubble(hit, [](PointerHandler& x) { return x.handlesDown(); });
        p.pressHandler = Ref<Component>(ph);
        p.clickHandler = Ref<Component>(bubble(hit, [](PointerHandler& x) { return x.handlesClick(); }));
        p.dragHandler = Ref<Component>(bubble(hit, [](PointerHandler& x) { return x.handlesDrag(); }));
        if (PointerHandler* h = handler(p.pressHandler)) h->onPointerDown(e);
        return;
    }
    if (!p.down) return;
    e.pressPosition = p.pressPosition;
    e.pressed = p.pressedObject.get();
    if (held && !up) {
        if (e.delta.x != 0 || e.delta.y != 0)
            if (PointerHandler* h = handler(p.dragHandler)) h->onDrag(e);
        return;
    }
    // A pointer no longer held also ends the press. When press and release fall into one frame,
    // the down branch above returns early, and the next frame finishes the press here without a
    // new up.
    if (up || !held) {
        p.down = false;
        // The option is chosen only when the release is on the one that was pressed. Anywhere else
        // the list stays open and the value stays as it was.
        if (Dropdown* d = p.listPressed.get()) {
            const float s = canvasOf(d->gameObject()) ? canvasOf(d->gameObject())->scaleFactor() : 1;
            UiRect r = d->optionRect(p.listIndex);
            if (UiRect{r.x * s, r.y * s, r.w * s, r.h * s}.contains(position)) {
                d->hide();
                d->setValue(p.listIndex);
            }
            p.listPressed = nullptr;
            return;
        }
        // The press handler hears of the release wherever it happens, and before any click.
        if (PointerHandler* h = handler(p.pressHandler)) h->onPointerUp(e);
        // A click: released over the element that took the press.
        Component* clickNow = bubble(hitTest(position), [](PointerHandler& x) { return x.handlesClick(); });
        // The null test matters: after a press that hit nothing, both sides are null and would
        // compare equal. As handlers are compared, pressing a button's caption and releasing on
        // its background is still a click.
        if (clickNow && clickNow == p.clickHandler.get())
            if (PointerHandler* h = handler(p.clickHandler)) h->onPointerClick(e);
        p.pressHandler = nullptr;
        p.clickHandler = nullptr;
        p.dragHandler = nullptr;
        p.pressedObject = nullptr;
    }
}

void UiSystem::pollInput() {
    refreshWindows();
    // Scripted taps become real presses, so they take the same road as the player's.
    for (auto& t : taps_) {
        // The press and the release go out in separate polls, so route sees a frame with the
        // button down before the one that ends it.
        if (t.stage == 0) {
            Input::setMousePosition(t.position);
            Input::setMouseButton(0, true);
            t.stage = 1;
        } else if (t.stage == 1) {
            Input::setMouseButton(0, false);
            t.stage = 2;
        }
    }
    std::erase_if(taps_, [](const PendingTap& t) { return t.stage == 2 && !Input::rawMouseButton(0); });

    // Set on each poll because sceneUnloading replaces the whole state. The negative id is what
    // marks the mouse in route, for hover and button capture.
    mouse_.id = -1;
    route(mouse_, Input::rawMouseButtonDown(0), Input::rawMouseButtonUp(0), Input::rawMouseButton(0),
          Input::mousePosition());

    const auto& touches = Input::touches();
    for (const Touch& t : touches) {
        // A finger keeps its state from frame to frame by its id; a new one gets a fresh entry.
        // The iterator is taken again after push_back, which may move the vector's storage.
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const PointerState& p) { return p.id == t.fingerId; });
        if (it == touches_.end()) {
            touches_.push_back({});
            it = touches_.end() - 1;
            it->id = t.fingerId;
        }
        const bool began = t.phase == Touch::Phase::Began;
        const bool ended = t.phase == Touch::Phase::Ended;
        route(*it, began, ended, !ended, t.position);
    }
    // Done after routing, so a finger that was lifted has had its up and click. A finger that
    // never began a press is dropped here too.
    std::erase_if(touches_, [](const PointerState& p) { return !p.down; });

    // A press or a touch hides the key focus frame until navigate turns it on again. The selection
    // itself is left alone.
    if (Input::rawMouseButtonDown(0) || !touches.empty()) keyFocus_ = false;
    // While a drop-down list is open the arrow keys do not move the selection.
    if (!openDropdown()) {
        if (Input::getKeyDown(Key::Up)) navigate(NavDirection::Up);
        if (Input::getKeyDown(Key::Down)) navigate(NavDirection::Down);
        if (Input::getKeyDown(Key::Left)) navigate(NavDirection::Left);
        if (Input::getKeyDown(Key::Right)) navigate(NavDirection::Right);
    }

    // Submit the selected element. Return (and the pad's A, which presses it) only: Space is a
    // fire key in the missions, and a HUD button pressed earlier stays selected. An element a
    // window or panel now covers is not pressed (the settings button under the settings window).
    if (Input::getKeyDown(Key::Return))
        if (GameObject* sel = EventSystem::currentSelectedGameObject(); sel && reachableRect(*sel))
            if (auto* s = sel->getComponent<Selectable>(); s && s->isActiveAndEnabled() && s->isInteractable())
                s->onSubmit();
}

// Lists the widgets the keys can step to, in the order of the world's objects; navigate takes the
// first one when nothing in the list is selected. The cheap tests come first because reachableRect
// runs a full hit test for each widget.
void UiSystem::navigable(std::vector<NavCandidate>& out) const {
    out.clear();
    for (GameObject* go : world().objects()) {
        if (!go->activeInHierarchy() || !shows(*go)) continue;
        auto* s = go->getComponent<Selectable>();
        if (!s || !s->isActiveAndEnabled() || !s->isInteractable()) continue;
        // Needed besides shows, which leaves out HUD elements only while the HUD is set aside.
        bool hud = false;
        for (const Transform* t = &go->transform(); t && !hud; t = t->parent())
            if (auto* h = t->gameObject().getComponent<HudElement>(); h && h->isActiveAndEnabled()) hud = true;
        if (hud) continue;  // the arrow keys steer in flight
        if (const std::optional<UiRect> r = reachableRect(*go)) out.push_back({s, *r});
    }
}

std::optional<UiRect> UiSystem::reachableRect(const GameObject& element) const {
    if (!element.activeInHierarchy() || !shows(element)) return std::nullopt;
    const std::optional<UiRect> r = screenRectOf(element);
    if (!r || r->w <= 0 || r->h <= 0) return std::nullopt;
    // Only the centre is tested: a widget counts as covered when something else is on top there,
    // even if its edges can be seen. A hit on one of its children counts as a hit on the widget.
    const GameObject* hit = hitTest(r->center());
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &element) return r;
    return std::nullopt;
}

void UiSystem::navigate(NavDirection dir) {
    std::vector<NavCandidate> candidates;
    navigable(candidates);
    if (candidates.empty()) return;
    GameObject* selected = EventSystem::currentSelectedGameObject();
    auto at = std::find_if(candidates.begin(), candidates.end(),
                           [&](const NavCandidate& n) { return &n.selectable->gameObject() == selected; });
    // Set only once there is something to step to, so an arrow key on a screen without widgets
    // shows no frame.
    keyFocus_ = true;
    if (at == candidates.end()) {
        // Nothing reachable is selected: the first press picks the first widget on screen.
        candidates.front().selectable->select();
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(at->selectable)) {
        const bool horizontal =
            slider->direction == SliderDirection::LeftToRight || slider->direction == SliderDirection::RightToLeft;
        const bool along = horizontal ? (dir == NavDirection::Left || dir == NavDirection::Right)
                                      : (dir == NavDirection::Up || dir == NavDirection::Down);
        // Arrows across the slider's axis fall through and move the selection, so the slider can
        // be left by keys.
        if (along) {
            const bool towardsEnd = dir == NavDirection::Right || dir == NavDirection::Up;
            const bool reversed =
                slider->direction == SliderDirection::RightToLeft || slider->direction == SliderDirection::TopToBottom;
            const float step = sliderStep(slider->minValue, slider->maxValue, slider->wholeNumbers);
            // The value moves so that the handle follows the arrow. On a RightToLeft slider the
            // Right key has towardsEnd and reversed both true, so the sign is -1: with a range of
            // 0 to 1 the step is 0.05 and 0.5 becomes 0.45.
            const float sign = (towardsEnd != reversed) ? 1.f : -1.f;
            slider->setValue(slider->value() + sign * step);
            return;
        }
    }
    if (Selectable* next = nextInDirection(at->rect, dir, candidates, at->selectable)) next->select();
}

void UiSystem::drawFocus(float screenH) const {
    if (!keyFocus_) return;
    GameObject* selected = EventSystem::currentSelectedGameObject();
    if (!selected || !shows(*selected)) return;
    const std::optional<UiRect> r = screenRectOf(*selected);
    if (!r) return;
    // A gold frame just outside the widget.
    const float t = std::max(2.f, std::round(static_cast<float>(Screen::height()) / 300));
    // The thickness t is a 300th of the screen height and at least 2 pixels: 1080 gives 3.6,
    // rounded to 4, and 480 gives 2. Growing the rectangle by t on each side keeps the four strips
    // clear of the widget.
    const UiRect o{r->x - t, r->y - t, r->w + 2 * t, r->h + 2 * t};
    const Color gold{1, 0.82f, 0.4f, 1};
    OverlayPainter::drawRect(toOverlay({o.x, o.y, o.w, t}, screenH), gold);
    OverlayPainter::drawRect(toOverlay({o.x, o.y + o.h - t, o.w, t}, screenH), gold);
    OverlayPainter::drawRect(toOverlay({o.x, o.y, t, o.h}, screenH), gold);
    OverlayPainter::drawRect(toOverlay({o.x + o.w - t, o.y, t, o.h}, screenH), gold);
}

// Only queues a tap at the element's centre; the press and release are played by later calls of
// pollInput. True therefore means that the tap was accepted, not that a click has happened.
// Coverage is judged now, with the windows known from the last refreshWindows.
bool UiSystem::click(GameObject& element, std::string& error) {
    if (!element.activeInHierarchy()) {
        error = "\"" + element.path() + "\" is not active";
        return false;
    }
    std::optional<UiRect> r = screenRectOf(element);
    if (!r) {
        error = "\"" + element.path() + "\" is not on a canvas";
        return false;
    }
    const Vec2 c = r->center();
    if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(Screen::width()) || c.y > static_cast<float>(Screen::height())) {
        error = fmt::format("\"{}\" is off screen (centre at {:.0f}, {:.0f})", element.path(), c.x, c.y);
        return false;
    }
    GameObject* top = hitTest(c);
    bool covered = true;
    // A child on top of the element does not cover it, as the press travels up from the child to
    // its parents.
    for (GameObject* g = top; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (g == &element) covered = false;
    if (covered) {
        error = "\"" + element.path() + "\" is covered by " + (top ? "\"" + top->path() + "\"" : std::string("nothing that takes the pointer"));
        return false;
    }
    taps_.push_back({c, 0});
    return true;
}

// Lets go of what refers to the old scene: pointer states hold its handlers, windowsUp_ its
// windows, and textCache_ is keyed by the addresses of its labels.
void UiSystem::sceneUnloading() {
    mouse_ = {};
    touches_.clear();
    textCache_.clear();
    windowsUp_.clear();
    hudAside_ = false;
}

// ---- drawing ----

void UiSystem::beginOverlay() {
    // Comes before the check for an active painter, so the window list is brought up to date even
    // when nothing is drawn.
    refreshWindows();
    if (!OverlayPainter::active()) return;
    const float screenH = static_cast<float>(Screen::height());
    sortedCanvases(canvases_);
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        const float s = c->scaleFactor();
        drawTree(c->gameObject(), c->rect(), s, 1, screenH, false);
    }
    if (Dropdown* d = openDropdown()) {
        const float s = canvasOf(d->gameObject()) ? canvasOf(d->gameObject())->scaleFactor() : 1;
        for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
            const UiRect r = d->optionRect(i);
            const UiRect px{r.x * s, r.y * s, r.w * s, r.h * s};
            const bool chosen = i == d->value();
            OverlayPainter::drawRect(toOverlay(px, screenH), chosen ? Color{0.85f, 0.9f, 1, 0.97f} : Color{1, 1, 1, 0.95f});
            // A temporary Text, so its cache entry is keyed by an address that another row may use
            // again. drawLabel compares the text and the rectangle and lays out afresh when they
            // differ.
            Text label;
            label.text = d->options[static_cast<size_t>(i)];
            label.fontSize = static_cast<int>(r.h * 0.5f);
            label.alignment = TextAlignment::MiddleLeft;
            label.color = {0.1f, 0.1f, 0.15f, 1};
            drawLabel(label, UiRect{r.x + r.h * 0.3f, r.y, r.w, r.h}, s, 1, screenH);
        }
    }
    // Forget cached layouts of labels not drawn for a while (destroyed or hidden ones).
    const long long frame = Engine::current().time().frameCount;
    // An entry last used in frame 100 is kept through frame 220 and dropped in frame 221.
    std::erase_if(textCache_, [frame](const auto& kv) { return kv.second.usedFrame + 120 < frame; });
}

void UiSystem::endOverlay() {
    if (!OverlayPainter::active()) return;
    const float screenW = static_cast<float>(Screen::width()), screenH = static_cast<float>(Screen::height());
    if (windowsUp_.empty()) {
        drawFocus(screenH);
        return;
    }
    float veil = 0;
    // The strongest veil wins and they do not add up: dims of 0.5 and 0.8 at full alpha give 0.8.
    // Multiplying by the group alpha lets the veil fade along with its window.
    for (ScreenWindow* w : windowsUp_) veil = std::max(veil, std::clamp(w->dim, 0.f, 1.f) * groupAlphaOf(w->gameObject()));
    if (veil > 0.001f) OverlayPainter::drawRect({0, 0, screenW, screenH}, Color{0, 0, 0, veil});
    for (ScreenWindow* w : windowsUp_) {
        const Transform* parent = w->transform().parent();
        Canvas* canvas = canvasOf(w->gameObject());
        if (!parent || !canvas || !canvas->isActiveAndEnabled()) continue;
        const std::optional<UiRect> area = canvasRectOf(parent->gameObject());
        if (!area) continue;
        // Starts from the parent's rectangle and group alpha, because drawTree applies the
        // window's own RectTransform and CanvasGroup itself. The last argument keeps the window's
        // root from stepping aside, as it did in beginOverlay.
        drawTree(w->gameObject(), *area, canvas->scaleFactor(), groupAlphaOf(parent->gameObject()), screenH, true);
    }
    drawFocus(screenH);
}

void UiSystem::drawTree(GameObject& go, const UiRect& parent, float scale, float alpha, float screenH, bool window) {
    if (!go.activeInHierarchy()) return;
    // A window nested in the one being drawn steps aside here and is drawn on its own turn in
    // endOverlay.
    if (!window && stepsAside(go)) return;
    window = false;  // below the window's root the ordinary rules hold again
    UiRect rect = parent;
    if (auto* rt = go.getComponent<RectTransform>()) rect = rt->rectIn(parent);
    if (auto* g = go.getComponent<CanvasGroup>()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    // Only this object's own drawing is skipped. The children are still visited, because a group
    // that ignores its parents can be visible below a transparent one.
    if (alpha > 0.001f) {
        for (const auto& c : go.components()) {
            if (!c->alive() || !c->isActiveAndEnabled()) continue;
            if (auto* img = dynamic_cast<const Image*>(c.get())) drawImage(*img, rect, scale, alpha, screenH);
            else if (auto* label = dynamic_cast<const TextLabel*>(c.get())) drawLabel(*label, rect, scale, alpha, screenH);
        }
    }
    for (Transform* child : go.transform().children()) drawTree(child->gameObject(), rect, scale, alpha, screenH, false);
}

void UiSystem::drawImage(const Image& img, const UiRect& r, float scale, float alpha, float screenH) {
    Color color = times(img.color, img.tint);
    color.a *= alpha;
    if (color.a <= 0.001f) return;
    UiRect px{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    const Texture* tex = img.sprite.get();
    // Shrinks one side and centres the rest. A 200 by 100 texture wants a ratio of 2: in a 300 by
    // 100 rectangle it becomes 200 wide and starts 50 further right, in a 100 by 100 one it
    // becomes 50 high and starts 25 further up.
    if (img.preserveAspect && tex && tex->height() > 0 && px.h > 0) {
        const float want = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
        if (px.w / px.h > want) {
            const float w = px.h * want;
            px.x += (px.w - w) * 0.5f;
            px.w = w;
        } else {
            const float h = px.w / want;
            px.y += (px.h - h) * 0.5f;
            px.h = h;
        }
    }
    if (img.type == ImageType::Sliced && tex) {
        nineSlice(px, tex->width(), tex->height(), img.border, img.borderScale * scale, slices_);
        for (const SlicePart& part : slices_) OverlayPainter::drawTexture(toOverlay(part.rect, screenH), tex, color, part.uv);
        return;
    }
    // A full Filled image is drawn like a simple one, so the code below deals only with amounts
    // under 1.
    if (img.type != ImageType::Filled || img.fillAmount() >= 1) {
        const float turn = screenTurnOf(img.gameObject());
        if (std::abs(turn) > 1e-3f) {
            const auto* rt = img.getComponent<RectTransform>();
            const auto c = turnedCorners(px, rt ? rt->pivot : Vec2{0.5f, 0.5f}, turn);
            auto flip = [&](Vec2 p) { return Vec2{p.x, screenH - p.y}; };
            // The corners come as bottom-left, bottom-right, top-right and top-left, and the two
            // triangles share the diagonal from the first to the third. Only the positions are
            // flipped to the overlay's downward y; the texture coordinates still start at the
            // bottom-left.
            OverlayPainter::drawTriangle(flip(c[0]), flip(c[1]), flip(c[2]), {0, 0}, {1, 0}, {1, 1}, tex, color);
            OverlayPainter::drawTriangle(flip(c[0]), flip(c[2]), flip(c[3]), {0, 0}, {1, 1}, {0, 1}, tex, color);
            return;
        }
        OverlayPainter::drawTexture(toOverlay(px, screenH), tex, color);
        return;
    }
    const float f = img.fillAmount();
    if (f <= 0) return;
    if (img.fillMethod == FillMethod::Horizontal || img.fillMethod == FillMethod::Vertical) {
        const bool h = img.fillMethod == FillMethod::Horizontal;
        const bool fromEnd = img.fillOrigin == 1;
        // The rectangle and the texture range are cut by the same fraction, so the image is
        // cropped and not squeezed. With 200 pixels of width, an amount of 0.25 and a fill from
        // the end, the part is 50 wide, starts 150 in and shows the texture from 0.75 to 1.
        UiRect part = px;
        Vec4 uv{0, 0, 1, 1};
        if (h) {
            part.w = px.w * f;
            if (fromEnd) part.x = px.x + px.w - part.w, uv.x = 1 - f;
            else uv.z = f;
        } else {
            part.h = px.h * f;
            if (fromEnd) part.y = px.y + px.h - part.h, uv.y = 1 - f;
            else uv.w = f;
        }
        OverlayPainter::drawTexture(toOverlay(part, screenH), tex, color, uv);
        return;
    }
    // Radial: the filled sector drawn as thin wedges from the centre.
    constexpr int kSegments = 48;
    const float startAngles[4] = {-90, 0, 90, 180};  // origin bottom, right, top, left (degrees)
    const float start = startAngles[std::clamp(img.fillOrigin, 0, 3)];
    const float dir = img.fillClockwise ? -1.f : 1.f;
    // Each wedge spans at most 7.5 degrees: half a fill takes 24 of them, and an amount of 0.01
    // still gets one.
    const int n = std::max(1, static_cast<int>(std::ceil(kSegments * f)));
    const Vec2 c = px.center();
    for (int i = 0; i < n; ++i) {
        // Angles run counter-clockwise with y upward, so a clockwise fill counts down: from the
        // bottom, a quarter goes from -90 to -180 degrees, which is the left side. One wedge's a1
        // is the next one's a0, so no gap opens between them.
        const float a0 = (start + dir * 360.f * f * static_cast<float>(i) / static_cast<float>(n)) * 3.14159265f / 180.f;
        const float a1 = (start + dir * 360.f * f * static_cast<float>(i + 1) / static_cast<float>(n)) * 3.14159265f / 180.f;
        const Vec2 p0 = c, p1 = c + Vec2{std::cos(a0) * px.w, std::sin(a0) * px.h} * 0.5f,
                   p2 = c + Vec2{std::cos(a1) * px.w, std::sin(a1) * px.h} * 0.5f;
        // Texture coordinates follow the position in the whole rectangle, so the picture stays in
        // place while the sector uncovers it.
        auto uvOf = [&](Vec2 p) { return Vec2{(p.x - px.x) / px.w, (p.y - px.y) / px.h}; };
        auto flip = [&](Vec2 p) { return Vec2{p.x, screenH - p.y}; };
        OverlayPainter::drawTriangle(flip(p0), flip(p1), flip(p2), uvOf(p0), uvOf(p1), uvOf(p2), tex, color);
    }
}

void UiSystem::drawLabel(const TextLabel& label, const UiRect& r, float scale, float alpha, float screenH) {
    if (label.text.empty()) return;
    const UiRect px{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    const auto* rich = dynamic_cast<const RichText*>(&label);
    const bool markup = rich && rich->richText;
    CachedText& cache = textCache_[&label];
    // The layout is redone only when one of its inputs has changed. Alpha is not among them, as it
    // is applied while drawing, so a fading label keeps its layout. A new layout input has to be
    // added both to this comparison and to the assignments below.
    if (cache.text != label.text || !(cache.rect == px) || cache.scale != scale ||
        cache.size != static_cast<float>(label.fontSize) || cache.alignment != static_cast<int>(label.alignment) ||
        !(cache.color == label.color) || cache.markup != markup) {
        cache.text = label.text;
        cache.rect = px;
        cache.scale = scale;
        cache.size = static_cast<float>(label.fontSize);
        cache.alignment = static_cast<int>(label.alignment);
        cache.color = label.color;
        cache.markup = markup;
        // runs_ is reused between labels and may hold more entries than this text filled, so only
        // the first n go to the layout.
        const size_t n = parseRichText(label.text, markup, label.color, static_cast<float>(label.fontSize), runs_);
        layoutText(std::span<const TextRun>(runs_.data(), n), px, scale, label.alignment, cache.quads);
    }
    // Stamped on each draw, including those that reuse the layout, or beginOverlay would drop the
    // entries of labels still on screen.
    cache.usedFrame = Engine::current().time().frameCount;
    Font* regular = Font::get(false);
    Font* bold = Font::get(true);
    for (const GlyphQuad& q : cache.quads) {
        // Bold glyphs fall back to the regular font when there is no bold one; with neither, the
        // glyph is skipped.
        Font* f = q.bold && bold ? bold : regular;
        if (!f) continue;
        Color c = q.color;
        c.a *= alpha;
        OverlayPainter::drawTexture(toOverlay(q.rect, screenH), f->atlas().get(), c, q.uv);
    }
}

}  // namespace kz
