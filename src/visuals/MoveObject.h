#pragma once
// Glides an object toward a fixed world point: each frame its position moves the share
// `hız` × frame time (at most all of it) of the way to `toPos`, an approach that slows as it
// nears the point and stands still while the game is paused.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace kz {

class MoveObject : public Component {
public:
    float hız = 0;  // approach rate, share of the distance per second
    Vec3 toPos{0, 0, 0};

    void eachFrame() override;

    static void reflect(TypeBuilder<MoveObject>& t);
};

}  // namespace kz
