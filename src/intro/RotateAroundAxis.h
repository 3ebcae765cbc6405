#pragma once
// Turns its object steadily in its own frame: `Axis` × `speed` degrees of Euler angles per second
// of game time (a jeep's wheels, a fan). Disabling it stops the turning where it is.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

class RotateAroundAxis : public Component {
public:
    Vec3 Axis{0, 0, 0};
    float speed = 0;

    void eachFrame() override;

    static void reflect(TypeBuilder<RotateAroundAxis>& t);
};

}  // namespace kz
