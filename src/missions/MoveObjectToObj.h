#pragma once
// Moves its object straight toward `toPos` at `hız` units a second, stopping exactly on it.
// Mission 4's two friendly ships glide out of the portals to their places this way.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class MoveObjectToObj : public Component {
public:
    float hız = 0;
    Ref<GameObject> toPos;

    void eachFrame() override;

    static void reflect(TypeBuilder<MoveObjectToObj>& t);
};

}  // namespace kz
