#pragma once
// Moving the selection with keys: the arrow keys (and the pad's D-pad, which presses them) step
// to the nearest widget on screen in that direction, so menus and windows work without a
// pointer. A selected slider takes the arrows along its own axis to change its value.
#include "platform/ui/RectTransform.h"

#include <vector>

namespace kz {

class Selectable;

enum class NavDirection { Up, Down, Left, Right };

struct NavCandidate {
    Selectable* selectable = nullptr;
    UiRect rect;  // screen pixels, origin bottom-left
};

// The candidate to step to from the rectangle `from` in a direction, or null when none lies that
// way. A candidate counts when its centre is ahead of `from`'s centre; the nearest wins, with a
// sideways offset weighing more than the distance ahead so a row or a column is followed first.
Selectable* nextInDirection(const UiRect& from, NavDirection dir, const std::vector<NavCandidate>& candidates,
                            const Selectable* current);

// The step of a slider for one key press: a twentieth of its range, at least 1 for whole numbers.
float sliderStep(float minValue, float maxValue, bool wholeNumbers);

}  // namespace kz
