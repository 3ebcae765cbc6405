/*
 * Pointer clicks, submits and reflected calls all reach press(), which tells the listeners, while
 * EventTrigger forwards raw pointer events with no such gate.
 */
#include "platform/ui/Button.h"

namespace kz {

void Button::press() {
    // Checked here rather than in the callers, so direct calls to press() obey it too.
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke(gameObject());
}

void Button::reflect(TypeBuilder<Button>& t) {
    reflectSelectable(t);
    t.field("onClick", &Button::onClick).op("press", &Button::press);
}

void EventTrigger::reflect(TypeBuilder<EventTrigger>& t) {
    t.field("pointerDown", &EventTrigger::pointerDown)
        .field("pointerUp", &EventTrigger::pointerUp)
        .field("pointerClick", &EventTrigger::pointerClick);
}

KZ_REGISTER_COMPONENT(Button);
KZ_REGISTER_COMPONENT(EventTrigger);

}  // namespace kz
