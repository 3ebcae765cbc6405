#pragma once
// Carries a rock round a planet (the rocks round Mars): each frame it turns about the world's Z
// axis through the planet's centre by `Speed` × 0.3 degrees. The step is per frame, so the
// orbit goes with the frame rate (18 degrees a second at 60 frames and Speed 1). While the game
// stands still (time scale 0: a pause, the end windows) the rock stays where it is.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class MarsAstroids : public Component {
public:
    float Speed = 0;
    Ref<GameObject> Mars;  // the planet: its position is the centre of the orbit

    void eachFrame() override;

    static void reflect(TypeBuilder<MarsAstroids>& t);
};

}  // namespace kz
