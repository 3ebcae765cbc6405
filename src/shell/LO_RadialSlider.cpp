/*
 * Copies the slider's value to the ring's fill amount each frame, without scaling it by the
 * slider's range; if either reference is missing, the frame is skipped and the last value stays.
 */
#include "shell/LO_RadialSlider.h"

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace kz {

void LO_RadialSlider::eachFrame() {
    if (!baseSlider || !sliderImage) return;
    currentValue_ = baseSlider->value();
    sliderImage->setFillAmount(currentValue_);
}

void LO_RadialSlider::reflect(TypeBuilder<LO_RadialSlider>& t) {
    t.field("sliderImage", &LO_RadialSlider::sliderImage)
        .field("baseSlider", &LO_RadialSlider::baseSlider)
        .state("currentValue", &LO_RadialSlider::currentValue_);
}

KZ_REGISTER_COMPONENT(LO_RadialSlider);

}  // namespace kz
