#pragma once
// A generic follow camera: each physics step it keeps followDistance behind its target along
// the look direction (or a fixed direction) at followHeight above it, jumping there or moving
// there gradually, and looks at the target.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class CameraFollow : public Component {
public:
    Ref<GameObject> TargetObject;
    float followDistance = 5;
    float followHeight = 2;
    bool smoothedFollow = false;
    float smoothSpeed = 5;
    bool useFixedLookDirection = false;
    Vec3 fixedLookDirection{1, 1, 1};

    void eachPhysicsStep() override;

    static void reflect(TypeBuilder<CameraFollow>& t);
};

}  // namespace kz
