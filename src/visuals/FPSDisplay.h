#pragma once
// A frame-rate read-out: each frame the whole part of 1 / (unscaled frame time), shown as
// "<n> FPS". Unscaled, so it keeps counting while the game is paused.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class TextLabel;

class FPSDisplay : public Component {
public:
    int avgFrameRate = 0;
    Ref<TextLabel> display_Text;

    void eachFrame() override;

    static void reflect(TypeBuilder<FPSDisplay>& t);
};

}  // namespace kz
