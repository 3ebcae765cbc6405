#pragma once
// Circles an object about another: each frame it turns about the position of `Target`, around
// the world axis `koordinatlar`, by `Speed` × frame time degrees (position and rotation both
// follow), so it stands still while the game is paused.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Orbiter : public Component {
public:
    float Speed = 0;  // degrees per second
    Ref<GameObject> Target;
    Vec3 koordinatlar{0, 1, 0};

    void eachFrame() override;

    static void reflect(TypeBuilder<Orbiter>& t);
};

}  // namespace kz
