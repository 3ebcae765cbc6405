#pragma once
// Holds a revealing light in front of the view: after all frame steps its rotation is the Euler
// angles (ySmooth, xSmooth, 0) and its position that rotation applied to (0, 0, -distance) plus
// posSmooth. Nothing changes the stored values, so the light stays at (0, 0, -5), unrotated.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

class RevealingLightManipulation : public Component {
private:
    float xSmooth = 0;
    float ySmooth = 0;
    float distance = 5;
    Vec3 posSmooth{0, 0, 0};

public:
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<RevealingLightManipulation>& t);
};

}  // namespace kz
