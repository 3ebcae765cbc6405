#pragma once
// A slider: a value between min and max (whole numbers optional) shown by a fill and a handle,
// set by pressing and dragging along it. The value is always clamped into its range.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kz {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline std::span<const EnumName<SliderDirection>> enumNames(SliderDirection) {
    static constexpr EnumName<SliderDirection> n[] = {{SliderDirection::LeftToRight, "LeftToRight"},
                                                       {SliderDirection::RightToLeft, "RightToLeft"},
                                                       {SliderDirection::BottomToTop, "BottomToTop"},
                                                       {SliderDirection::TopToBottom, "TopToBottom"}};
    return n;
}

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    UiEvent<float> onValueChanged;

    float value() const;
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 along the slider.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onPointerDown(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
    void beforeFirstFrame() override;
    void afterFrameSteps() override;  // keeps fill and handle at the value

    static void reflect(TypeBuilder<Slider>& t);

private:
    void apply(float v, bool notify);
    void fromPointer(const PointerEvent& e);
    float value_ = 0;
};

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::SliderDirection);
