#pragma once
// A projectile that explodes where it first touches something: a copy of `explo` at the
// contact point, then the projectile is gone.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class bullet : public Component {
public:
    Ref<GameObject> explo;  // the explosion template

    void onCollisionEnter(const Collision& collision) override;

    static void reflect(TypeBuilder<bullet>& t);
};

}  // namespace kz
