/*
 * Splits the chase between two callbacks: eachFrame finds the target, turns toward it and decides
 * whether to move, and eachPhysicsStep turns that decision into a velocity along the current
 * forward axis.
 */
#include "combat/FallowEnemy.h"

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace kz {

void FallowEnemy::beforeFirstFrame() { rb = Ref(getComponent<Rigidbody>()); }

void FallowEnemy::eachFrame() {
    // Without a target the search is repeated every frame, so one that appears later is still
    // picked up.
    if (!target) {
        target = Ref(world().findWithTag(SeekingTag));
        if (!target) return;
    }
    targetTransform = target->transform().position();
    distance = glm::length(targetTransform - transform().position());
    // Right on the target there is no direction to look along; keep the current one.
    if (distance > 0) transform().lookAt(targetTransform);
    // A distance equal to the range still counts as moving, so with RangeToStop 0 the seeker never
    // holds.
    fallow = distance >= RangeToStop;
}

void FallowEnemy::eachPhysicsStep() {
    // With no target the body's velocity is left as it is, not zeroed.
    if (!target) return;
    if (Rigidbody* body = rb.get()) body->setVelocity(fallow ? transform().forward() * moveSpeed : Vec3(0));
}

void FallowEnemy::reflect(TypeBuilder<FallowEnemy>& t) {
    t.state("target", &FallowEnemy::target)
        .field("moveSpeed", &FallowEnemy::moveSpeed)
        .state("rb", &FallowEnemy::rb)
        .state("targetTransform", &FallowEnemy::targetTransform)
        .field("SeekingTag", &FallowEnemy::SeekingTag)
        .field("RangeToStop", &FallowEnemy::RangeToStop)
        .state("distance", &FallowEnemy::distance)
        .state("fallow", &FallowEnemy::fallow);
}

KZ_REGISTER_COMPONENT(FallowEnemy);

}  // namespace kz
