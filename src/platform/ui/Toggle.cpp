#include "platform/ui/Toggle.h"

#include "platform/core/Engine.h"

namespace kz {

void Toggle::beforeFirstFrame() {
    // A group starts with at most one toggle on, whatever the scene said.
    if (ToggleGroup* g = group.get(); g && isOn_) g->notifyOn(*this);
}

void Toggle::setIsOn(bool on) { apply(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { apply(on, false); }

void Toggle::flip() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // In a group that must keep one on, the one that is on stays on.
    if (isOn_ && group.get() && !group->allowSwitchOff) return;
    setIsOn(!isOn_);
}

void Toggle::apply(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (on)
        if (ToggleGroup* g = group.get()) g->notifyOn(*this);
    if (!notify) return;
    Ref<GameObject> alive(&gameObject());
    onValueChanged.invoke(gameObject(), on);
    if (on && alive) onTurnedOn.invoke(gameObject());
}

void Toggle::eachFrame() {
    Selectable::eachFrame();
    if (Image* mark = graphic.get()) mark->tint.a = isOn_ ? 1.f : 0.f;
}

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    reflectSelectable(t);
    t.field("graphic", &Toggle::graphic)
        .field("group", &Toggle::group)
        .field("isOn", &Toggle::isOn_)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("onTurnedOn", &Toggle::onTurnedOn)
        .op("setIsOn", &Toggle::setIsOn);
}

void ToggleGroup::notifyOn(Toggle& on) {
    for (Toggle* t : world().findObjectsOfType<Toggle>(true))  // a fresh list: listeners may change things
        if (t != &on && t->group.get() == this && t->isOn()) t->setIsOn(false);
}

bool ToggleGroup::anyOn() const {
    for (Toggle* t : world().findObjectsOfType<Toggle>(true))
        if (t->group.get() == this && t->isOn()) return true;
    return false;
}

void ToggleGroup::reflect(TypeBuilder<ToggleGroup>& t) { t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

KZ_REGISTER_COMPONENT(ToggleGroup);
KZ_REGISTER_COMPONENT(Toggle);

}  // namespace kz
