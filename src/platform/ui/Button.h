#pragma once
// A button: a click (press and release on it, or submit while selected) runs its onClick.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kz {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    void onPointerClick(PointerEvent&) override { press(); }
    bool handlesClick() const override { return true; }
    void onSubmit() override { press(); }
    // Clicks the button as the player would (does nothing while not interactable).
    void press();

    static void reflect(TypeBuilder<Button>& t);
};

// Bound calls for raw pointer events on any element (a throttle button held down).
class EventTrigger : public Component, public PointerHandler {
public:
    UiEvent<> pointerDown, pointerUp, pointerClick;

    void onPointerDown(PointerEvent&) override { pointerDown.invoke(gameObject()); }
    void onPointerUp(PointerEvent&) override { pointerUp.invoke(gameObject()); }
    void onPointerClick(PointerEvent&) override { pointerClick.invoke(gameObject()); }
    bool handlesDown() const override { return true; }
    bool handlesClick() const override { return true; }

    static void reflect(TypeBuilder<EventTrigger>& t);
};

}  // namespace kz
