/*
 * Holds the chosen index and the open flag of a list whose rows are computed from the control's
 * own rectangle. Both setters go through apply(), which stores the index before listeners run. The
 * caption is written later, in afterFrameSteps(), so it may lag behind the value within a frame.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>

namespace kz {

void Dropdown::setValue(int index) { apply(index, true); }
void Dropdown::setValueWithoutNotify(int index) { apply(index, false); }

void Dropdown::apply(int index, bool notify) {
    const int count = static_cast<int>(options.size());
    index = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    // Compared after clamping: with three options and value 2, setValue(9) becomes 2 and notifies
    // nobody.
    if (index == value_) return;
    value_ = index;
    if (notify) onValueChanged.invoke(gameObject(), value_);
}

UiRect Dropdown::optionRect(int index) const {
    UiRect own = canvasRectOf(gameObject()).value_or(UiRect{});
    // Rows stack downward: with own.y 100 and height 40, row 0 starts at y 60 and row 1 at 20.
    return {own.x, own.y - own.h * static_cast<float>(index + 1), own.w, own.h};
}

void Dropdown::onPointerClick(PointerEvent&) {
    if (expanded_) hide();
    else show();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    // Without this, a list disabled while open would still be open when enabled again.
    expanded_ = false;
}

void Dropdown::afterFrameSteps() {
    GameObject* caption = captionText.get();
    if (!caption || options.empty()) return;
    // Clamped again because options is public and may have shrunk since value_ was set.
    const std::string& chosen = options[std::clamp(value_, 0, static_cast<int>(options.size()) - 1)];
    for (const auto& c : caption->components())
        if (auto* label = dynamic_cast<TextLabel*>(c.get()); label && c->alive() && label->text != chosen)
            label->text = chosen;
}

void Dropdown::reflect(TypeBuilder<Dropdown>& t) {
    reflectSelectable(t);
    t.field("options", &Dropdown::options)
        .field("captionText", &Dropdown::captionText)
        .field("value", &Dropdown::value_)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .op("setValue", &Dropdown::setValue)
        .op("show", &Dropdown::show)
        .op("hide", &Dropdown::hide);
}

KZ_REGISTER_COMPONENT(Dropdown);

}  // namespace kz
