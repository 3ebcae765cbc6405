#pragma once
// A ship gliding to a point and then gone: each frame it moves the remaining way to `Fpoint`
// by the share `Hız` × frame time (clamped to 1), slowing as it nears the point without ever
// passing it, and its object is destroyed `LifeTime` seconds after its first frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class StartShipsMoving : public Component {
public:
    float Hız = 0;           // share of the remaining distance per second
    Ref<GameObject> Fpoint;  // the target point
    float LifeTime = 0;      // seconds before the ship's object is destroyed

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<StartShipsMoving>& t);
};

}  // namespace kz
