#pragma once
// The throttle: moves the HUD's throttle slider while one of its buttons is held (ThrUp,
// ThrDown set the class-wide flags). The step is 2 per frame, not per second; the slider keeps
// the value in its own range.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Slider;

class Thr : public Component {
public:
    // The throttle-up / throttle-down button is held (class-wide; false at program start).
    static bool UpPressHold;
    static bool DownPressHold;
    Ref<Slider> slider;

    void eachFrame() override;

    static void reflect(TypeBuilder<Thr>& t);
};

}  // namespace kz
