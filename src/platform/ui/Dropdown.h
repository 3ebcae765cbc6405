#pragma once
// A drop-down list: shows the chosen option in its caption; a click opens the list of options
// below it, a click on an option chooses it, a click anywhere else closes the list.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace kz {

class TextLabel;

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Ref<GameObject> captionText;  // a Text or RichText label showing the chosen option
    UiEvent<int> onValueChanged;

    int value() const { return value_; }
    void setValue(int index);  // clamped to the options; listeners hear of a change only
    void setValueWithoutNotify(int index);

    bool expanded() const { return expanded_; }
    void show() { expanded_ = isInteractable() && !options.empty(); }
    void hide() { expanded_ = false; }
    // The option rows of the open list in canvas units, below the drop-down, one per option.
    UiRect optionRect(int index) const;

    void onPointerClick(PointerEvent&) override;
    bool handlesClick() const override { return true; }
    void onSubmit() override { show(); }
    void afterFrameSteps() override;  // keeps the caption current
    void onDisable() override;

    static void reflect(TypeBuilder<Dropdown>& t);

private:
    void apply(int index, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace kz
