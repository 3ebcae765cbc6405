#include "missions/Placement.h"

#include "platform/core/Transform.h"

#include <algorithm>

namespace kz {

void lerpPlacement(Transform& t1, const Transform& t2, float t) {
    t = std::clamp(t, 0.f, 1.f);
    t1.setPositionAndRotation(lerp(t1.position(), t2.position(), t), nlerp(t1.rotation(), t2.rotation(), t));
}

}  // namespace kz
