#pragma once
// A ring that fills with a slider's value (the loading screen's round progress beside its bar).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Image;
class Slider;

class LO_RadialSlider : public Component {
public:
    Ref<Image> sliderImage;
    Ref<Slider> baseSlider;

    void eachFrame() override;

    static void reflect(TypeBuilder<LO_RadialSlider>& t);

private:
    float currentValue_ = 0;
};

}  // namespace kz
