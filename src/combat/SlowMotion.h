#pragma once
// Slow motion on the Q key: while it is held the game runs at a quarter of its speed, otherwise
// at full speed, and the physics step follows (time scale × 0.02 s), so bodies move smoothly in
// slow motion. It sets the time scale each frame while enabled. A time scale of 0 is left
// alone: a pause, the game over or a result window keeps the game standing still.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class SlowMotion : public Component {
public:
    bool enableSloMo = true;

    void eachFrame() override;

    static constexpr float kSlowScale = 0.25f;
    static constexpr float kPhysicsStep = 0.02f;

    static void reflect(TypeBuilder<SlowMotion>& t);
};

}  // namespace kz
