/*
 * Turns the drag of a single pointer into a deflection vector of length at most 1 and moves the
 * knob to match. A press claims the pointer id, drags and releases with another id are ignored,
 * and release or disabling clears everything through one reset. A floating circle is moved on
 * press and put back by that reset, which relies on its rest position having been recorded before
 * the first move.
 */
#include "platform/packages/Joystick.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
Ref<Joystick> lastPressed;
}

Joystick* Joystick::active() {
    // A destroyed or disabled joystick fails this test, and the search below takes over.
    if (Joystick* j = lastPressed.get(); j && j->isActiveAndEnabled()) return j;
    if (!Engine::exists()) return nullptr;
    Joystick* first = nullptr;
    world().forEachObjectOfType<Joystick>([&first](Joystick* j) {
        if (j->isActiveAndEnabled()) first = j;
        return first != nullptr;
    });
    return first;
}

RectTransform* Joystick::circle() const {
    if (RectTransform* b = background.get()) return b;
    return getComponent<RectTransform>();
}

void Joystick::beforeFirstFrame() {
    if (RectTransform* c = circle()) {
        restPosition_ = c->anchoredPosition();
        restKnown_ = true;
    }
}

void Joystick::onPointerDown(PointerEvent& e) {
    if (isHeld()) return;  // one finger at a time
    pointerId_ = e.pointerId;
    lastPressed = Ref<Joystick>(this);
    if (joystickType == JoystickType::Floating) {
        RectTransform* c = circle();
        Canvas* canvas = canvasOf(gameObject());
        // The circle must be a separate object, since otherwise the move would drag the touch area
        // along.
        if (c && canvas && &c->gameObject() != &gameObject()) {
            if (!restKnown_) {
                restPosition_ = c->anchoredPosition();
                restKnown_ = true;
            }
            if (std::optional<UiRect> r = screenRectOf(c->gameObject())) {
                // Screen pixels become canvas units: a finger 60 pixels right of the centre at
                // scale 2 shifts the circle by 30.
                const Vec2 delta = (e.position - r->center()) / canvas->scaleFactor();
                c->setAnchoredPosition(c->anchoredPosition() + delta);
            }
        }
    }
    follow(e.position);
}

void Joystick::onDrag(PointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    follow(e.position);
}

void Joystick::onPointerUp(PointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    reset();
}

void Joystick::onDisable() { reset(); }

// Clearing the pointer id also makes later drag events of a finger still down have no effect until
// a new press.
void Joystick::reset() {
    pointerId_ = kNoPointer;
    raw_ = output_ = {0, 0};
    if (RectTransform* h = handle.get()) h->setAnchoredPosition({0, 0});
    if (joystickType == JoystickType::Floating && restKnown_)
        if (RectTransform* c = circle(); c && &c->gameObject() != &gameObject()) c->setAnchoredPosition(restPosition_);
}

void Joystick::follow(Vec2 screen) {
    RectTransform* c = circle();
    if (!c) return;
    std::optional<UiRect> r = screenRectOf(c->gameObject());
    Canvas* canvas = canvasOf(c->gameObject());
    // Without a laid-out circle of positive width there is no radius to divide by, so the previous
    // deflection is kept.
    if (!r || !canvas || r->w <= 0) return;
    const float radius = r->w * 0.5f;  // pixels
    Vec2 d = (screen - r->center()) / radius;
    // The unused axis is dropped before the length is limited. In Horizontal mode (1.5, 2) becomes
    // (1.5, 0) and then (1, 0); limiting first would give only 0.6.
    if (axisOptions == JoystickAxes::Horizontal) d.y = 0;
    if (axisOptions == JoystickAxes::Vertical) d.x = 0;
    const float m = glm::length(d);
    if (m > 1) d /= m;
    raw_ = d;
    output_ = glm::length(d) > deadZone ? d : Vec2{0, 0};
    // Dividing by the length can round to slightly over 1, so the clamp guarantees the reported
    // range.
    output_.x = std::clamp(output_.x, -1.f, 1.f);
    output_.y = std::clamp(output_.y, -1.f, 1.f);
    // The knob shows the clamped deflection (dead zone or not), in canvas units.
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(raw_ * (radius / canvas->scaleFactor()) * handleRange);
}

void Joystick::reflect(TypeBuilder<Joystick>& t) {
    t.field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("axisOptions", &Joystick::axisOptions)
        .field("joystickType", &Joystick::joystickType)
        .field("background", &Joystick::background)
        .field("handle", &Joystick::handle)
        .state("input", &Joystick::output_);
}

KZ_REGISTER_COMPONENT(Joystick);

}  // namespace kz
