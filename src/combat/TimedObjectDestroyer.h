#pragma once
// Removes its own object `lifeTime` seconds of game time after its first frame: explosion
// copies, effects, the rocks a Spawner strews.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class TimedObjectDestroyer : public Component {
public:
    float lifeTime = 10;

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<TimedObjectDestroyer>& t);
};

}  // namespace kz
