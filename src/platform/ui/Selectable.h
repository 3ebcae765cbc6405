#pragma once
// The base of the interactive widgets (button, toggle, slider, drop-down): interactable or not,
// tints its target image by state, and can be the selected element (key and game-pad input go
// to it: Return or the pad's A button submit it).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pointer.h"

namespace kz {

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Image> targetGraphic;  // tinted by state; defaults to the image on the same object
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable itself and not under a canvas group that has interaction off.
    bool isInteractable() const;
    // No canvas group above has interaction off (whatever the element's own flag says).
    bool groupsInteractable() const;
    void select();
    // Called when the element is selected and the player submits (Return, pad A).
    virtual void onSubmit() {}

    void onPointerDown(PointerEvent&) override;
    void onPointerUp(PointerEvent&) override;
    void onPointerEnter(PointerEvent&) override { hovered_ = true; }
    void onPointerExit(PointerEvent&) override { hovered_ = false; }
    bool handlesDown() const override { return true; }
    bool handlesHover() const override { return true; }

    void eachFrame() override;  // applies the state tint
    void onDisable() override;

    template <typename T>
    static void reflectSelectable(TypeBuilder<T>& t) {
        t.field("interactable", &T::interactable)
            .field("targetGraphic", &T::targetGraphic)
            .field("normalColor", &T::normalColor)
            .field("highlightedColor", &T::highlightedColor)
            .field("pressedColor", &T::pressedColor)
            .field("disabledColor", &T::disabledColor);
    }

protected:
    bool pressed_ = false;
    bool hovered_ = false;
};

// The first selectable at or under root, in hierarchy order, that is active and interactable.
// Inactive objects are searched too (their selectables are skipped, not their children's
// search), so a panel can find its first button before it is shown.
Selectable* findFirstSelectable(GameObject& root);

// The selected element of the UI (one for the whole game).
struct EventSystem {
    static GameObject* currentSelectedGameObject();
    static void setSelectedGameObject(GameObject* go);
};

}  // namespace kz
