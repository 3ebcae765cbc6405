#pragma once
// A label beside a slider that shows the slider's value as a percentage in the language in use
// ("80%", "%80"): the master volume of the settings panel, whose slider runs from 0 to 1. It
// follows the slider however the value changes (a drag, a click, the stored value applied when
// the panel opens).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Slider;
class Text;

class SliderPercentText : public Component {
public:
    Ref<Slider> slider;  // scene-configured

    void onCreate() override;
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<SliderPercentText>& t);

private:
    Ref<Text> label_;   // the plain label on this object
    long shown_ = -1;   // the whole percentage on the label, -1 before the first
};

}  // namespace kz
