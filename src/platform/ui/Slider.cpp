/*
 * Turns presses and drags into a value and the value into anchors for the fill and handle. Pointer
 * input becomes a fraction along the rectangle, then a value in the range, and ends in one private
 * setter that stores it and optionally tells listeners. The visuals are derived from the stored
 * value after the frame's steps, so changes from code and from the pointer show in the same way.
 */
#include "platform/ui/Slider.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace kz {

float Slider::value() const {
    // Clamped on read too: a value given by scene data is only brought into range before the
    // slider's first frame, and others may read it earlier.
    if (!std::isfinite(value_)) return minValue;
    // The bounds are sorted because std::clamp needs low <= high, and minValue may be the larger
    // one.
    float v = std::clamp(value_, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) { apply(v, true); }
void Slider::setValueWithoutNotify(float v) { apply(v, false); }

// Non-finite input is ignored and the old value stays. With a range of 0 to 10 and whole numbers,
// 12 is stored as 10 and 7.4 as 7.
void Slider::apply(float v, bool notify) {
    if (!std::isfinite(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so a drag that stays on the same step raises no event.
    if (v == value_) return;
    // Stored before the listeners run, so they read the new value, and one that sets the same
    // value again returns early instead of recursing.
    value_ = v;
    if (notify) onValueChanged.invoke(gameObject(), value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (maxValue == minValue) return 0;
    // This works for a reversed range too: min 10, max 0 and value 2.5 give -7.5 / -10 = 0.75.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::beforeFirstFrame() {
    // The scene's value may lie outside the range it was given with.
    const float v = value_;
    // NaN equals nothing, so the unchanged test in apply cannot return early. If the loaded value
    // was itself non-finite, apply rejects it, the NaN remains, and the next check falls back to
    // minValue.
    value_ = std::nanf("");
    apply(v, false);
    if (!std::isfinite(value_)) value_ = minValue;
}

void Slider::fromPointer(const PointerEvent& e) {
    std::optional<UiRect> r = screenRectOf(gameObject());
    if (!r || r->w <= 0 || r->h <= 0) return;
    float t = 0;
    switch (direction) {
        // With x = 100 and w = 200, a pointer at 150 gives 0.25 here and 0.75 from right to left.
        // A drag past either end is clamped by setNormalizedValue.
        case SliderDirection::LeftToRight: t = (e.position.x - r->x) / r->w; break;
        case SliderDirection::RightToLeft: t = 1 - (e.position.x - r->x) / r->w; break;
        case SliderDirection::BottomToTop: t = (e.position.y - r->y) / r->h; break;
        case SliderDirection::TopToBottom: t = 1 - (e.position.y - r->y) / r->h; break;
    }
    setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEvent& e) {
    Selectable::onPointerDown(e);
    // The base handler returns nothing when it refuses a press, so the test is repeated before the
    // value moves.
    if (isInteractable()) fromPointer(e);
}

void Slider::onDrag(PointerEvent& e) {
    if (isInteractable()) fromPointer(e);
}

void Slider::afterFrameSteps() {
    const float t = normalizedValue();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        // Only the edge at the value moves; the other stays at the slider's start. At t = 0.3 the
        // fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        float& a = horizontal ? (reversed ? lo.x : hi.x) : (reversed ? lo.y : hi.y);
        a = reversed ? 1 - t : t;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed ? 1 - t : t;
        // Both anchors meet at the value along the slider and span its full breadth across it.
        handle->anchorMin = horizontal ? Vec2{at, 0} : Vec2{0, at};
        handle->anchorMax = horizontal ? Vec2{at, 1} : Vec2{1, at};
    }
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    reflectSelectable(t);
    // The "value" field writes value_ directly and bypasses apply, which is why beforeFirstFrame
    // has to normalize it.
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue);
}

KZ_REGISTER_COMPONENT(Slider);

}  // namespace kz
