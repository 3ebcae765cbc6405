#pragma once
// An on/off switch with a check mark; toggles of one group are exclusive (one on at a time,
// or none when the group allows switching off).
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <vector>

namespace kz {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Image> graphic;  // the check mark, shown while on
    Ref<ToggleGroup> group;
    UiEvent<bool> onValueChanged;
    // Just the switching on (after onValueChanged): one call per choice of a group, where
    // onValueChanged also tells of the member that went off.
    UiEvent<> onTurnedOn;

    bool isOn() const { return isOn_; }
    // Changes the state; listeners hear of a change only.
    void setIsOn(bool on);
    // Changes the state without telling listeners (restoring a saved setting).
    void setIsOnWithoutNotify(bool on);

    void onPointerClick(PointerEvent&) override { flip(); }
    bool handlesClick() const override { return true; }
    void onSubmit() override { flip(); }
    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Toggle>& t);

private:
    friend class ToggleGroup;
    void flip();
    void apply(bool on, bool notify);
    bool isOn_ = true;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // A member was switched on: every other member goes off. Members are the toggles whose
    // group is this one, whenever they were pointed at it.
    void notifyOn(Toggle& on);
    bool anyOn() const;

    static void reflect(TypeBuilder<ToggleGroup>& t);
};

}  // namespace kz
