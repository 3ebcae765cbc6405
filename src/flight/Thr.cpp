#include "flight/Thr.h"

#include "platform/ui/Slider.h"

namespace kz {

bool Thr::UpPressHold = false;
bool Thr::DownPressHold = false;

void Thr::eachFrame() {
    if (!slider || (!UpPressHold && !DownPressHold)) return;
    // Both buttons held cancel out: the steps are summed before the slider clamps, so the
    // value stays where it is even at either end of the range.
    float step = 0;
    if (UpPressHold) step += 2;
    if (DownPressHold) step -= 2;
    slider->setValue(slider->value() + step);
}

void Thr::reflect(TypeBuilder<Thr>& t) {
    t.classWide("UpPressHold", &Thr::UpPressHold)
        .classWide("DownPressHold", &Thr::DownPressHold)
        .field("slider", &Thr::slider);
}

KZ_REGISTER_COMPONENT(Thr);

}  // namespace kz
