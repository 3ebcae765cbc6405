#include "visuals/FPSDisplay.h"

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>

namespace kz {

void FPSDisplay::eachFrame() {
    const float frame = Time::unscaledDeltaTime();
    // The very first frame has no length yet; it shows 0 rather than an infinite rate.
    avgFrameRate = frame > 0 ? static_cast<int>(std::floor(1.f / frame)) : 0;
    if (TextLabel* label = display_Text.get()) label->setText(std::to_string(avgFrameRate) + " FPS");
}

void FPSDisplay::reflect(TypeBuilder<FPSDisplay>& t) {
    t.field("avgFrameRate", &FPSDisplay::avgFrameRate).field("display_Text", &FPSDisplay::display_Text);
}

KZ_REGISTER_COMPONENT(FPSDisplay);

}  // namespace kz
