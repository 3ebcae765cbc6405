#pragma once
// A steady turn for spinning UI pieces: each frame `speed` × the physics step length degrees
// about `axis` in the object's own frame. The amount per frame does not depend on the frame's
// length, so the turn rate follows the frame rate (a spinner that looks the same on every
// frame, whatever the game time does).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

class RotateUI : public Component {
public:
    Vec3 axis{0, 0, 1};
    float speed = 0;

    void eachFrame() override;

    static void reflect(TypeBuilder<RotateUI>& t);
};

}  // namespace kz
