#pragma once
// The root of a screen-space UI. Its rectangle is the screen, measured in canvas units that
// scale from a reference resolution, so layouts made for one phone hold on every other: with
// matchWidthOrHeight 0 the width decides the scale, with 1 the height, in between a blend
// (on a log scale, so doubling the width and halving the height cancel out).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace kz {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher draws on top

    // Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    // The canvas rectangle in canvas units.
    UiRect rect() const;

    static void reflect(TypeBuilder<Canvas>& t);
};

// A group that fades and locks the elements under it: alpha multiplies down the tree,
// interactable off disables every selectable under it, blocksRaycasts off lets pointers through.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace kz
