#pragma once
// A seeker: it looks at the first object tagged `SeekingTag` and flies at it along its own
// forward axis through its physics body, stopping at once inside `RangeToStop` and starting
// again at once when the target gets away.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class Rigidbody;

class FallowEnemy : public Component {
private:
    Ref<GameObject> target;

public:
    float moveSpeed = 5;

private:
    Ref<Rigidbody> rb;
    Vec3 targetTransform{0};  // the target's position at the last frame

public:
    std::string SeekingTag;
    float RangeToStop = 0;

private:
    float distance = 0;
    bool fallow = false;  // moving (true) or holding (false)

public:
    void beforeFirstFrame() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    bool following() const { return fallow; }

    static void reflect(TypeBuilder<FallowEnemy>& t);
};

}  // namespace kz
