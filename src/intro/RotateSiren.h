#pragma once
// A warning beacon's turning reflector: 10° about its own Z axis every frame (a fixed step per
// frame, as the beacon was made to turn).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class RotateSiren : public Component {
public:
    static constexpr float kDegreesPerFrame = 10;

    void eachFrame() override;

    static void reflect(TypeBuilder<RotateSiren>& t);
};

}  // namespace kz
