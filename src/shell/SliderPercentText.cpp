/*
 * Polls a slider after the frame steps and rewrites its label when the rounded percentage differs
 * from the last one shown.
 */
#include "shell/SliderPercentText.h"

#include "localization/LocalizedPercent.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace kz {

void SliderPercentText::onCreate() { label_ = Ref(getComponent<Text>()); }

void SliderPercentText::afterFrameSteps() {
    Slider* s = slider.get();
    Text* label = label_.get();
    if (!s || !label) return;
    // Rounds to the nearest whole, so 0.796 and 0.804 both give 80 and moving between them leaves
    // the label alone.
    const long percent = std::lround(s->value() * 100);
    if (percent == shown_) return;  // written only when the number changes
    shown_ = percent;
    label->setText(localizedPercent(s->value()));
}

void SliderPercentText::reflect(TypeBuilder<SliderPercentText>& t) { t.field("slider", &SliderPercentText::slider); }

KZ_REGISTER_COMPONENT(SliderPercentText);

}  // namespace kz
