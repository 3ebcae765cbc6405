/*
 * Does its work once, in apply, which a routine started before the first frame calls a frame
 * later. The shapes inside the radius are gathered once; damage messages go out first, then camera
 * shakes, and the pushes come last. Damage and shake weaken with the distance from the centre to
 * the position of the shape's object, not to its surface.
 */
#include "combat/Explosion.h"

#include "platform/core/Engine.h"
#include "platform/core/Messages.h"
#include "platform/packages/CameraShake.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <vector>

namespace kz {

namespace {
// A violence of 0 (or less) would divide by zero as well: the weakest divisor it stands for.
constexpr float kMinShakeDivisor = 0.01f;
}  // namespace

// With damage 10, a distance of 4 gives 2.5, and 0.2 counts as 1 and gives 10.
float Explosion::damageAt(float distance) const { return damage * (1 / std::max(distance, kMinBlastDistance)); }

// With violence 0.5, a distance of 4 gives 1 / 2 = 0.5 and the centre gives 2; violence 0 gives
// the ceiling, 1 / 0.01 = 100.
float Explosion::shakeAt(float distance) const {
    return 1 / std::max(std::max(distance, kMinBlastDistance) * cameraShakeViolence, kMinShakeDivisor);
}

void Explosion::beforeFirstFrame() { startRoutine(blast()); }

Routine Explosion::blast() {
    co_await nextFrame();
    apply();
}

void Explosion::apply() {
    done_ = true;
    const Vec3 centre = transform().position();
    std::vector<Ref<Collider>> shapes = Physics::overlapSphere(centre, explosionRadius);

    // Both flags are needed, and shooterAISupport is off by default, so a plain explosion sends no
    // damage.
    if (causeDamage && shooterAISupport) {
        for (const Ref<Collider>& ref : shapes)
            if (Collider* c = ref.get())
                kz::sendMessageUpwards(c->gameObject(), "Damage", damageAt(glm::distance(centre, c->transform().position())));
    }

    // A body may own several shapes in the sphere; listing it once gives it one impulse rather
    // than one for each shape.
    std::vector<Rigidbody*> bodies;
    for (const Ref<Collider>& ref : shapes) {
        Collider* c = ref.get();
        // The receivers of "Damage" have run by now and may have destroyed some of these objects,
        // so each reference is tested again.
        if (!c) continue;
        if (Rigidbody* body = c->attachedRigidbody())
            if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
        if (!shakeCamera) continue;
        CameraVibration* vibration = c->gameObject().getComponent<CameraVibration>();
        // The vibration may sit on a child of the object that has the shape.
        if (!vibration) vibration = c->gameObject().getComponentInChildren<CameraVibration>();
        if (vibration) {
            const float a = shakeAt(glm::distance(centre, c->transform().position()));
            vibration->StartRandomShake(-a, a, -a, a);
        }
    }
    for (Rigidbody* body : bodies)
        if (body->alive()) body->addExplosionForce(explosionForce, centre, explosionRadius, 1, ForceMode::Impulse);
}

void Explosion::reflect(TypeBuilder<Explosion>& t) {
    t.field("shooterAISupport", &Explosion::shooterAISupport)
        .field("explosionForce", &Explosion::explosionForce)
        .field("explosionRadius", &Explosion::explosionRadius)
        .field("shakeCamera", &Explosion::shakeCamera)
        .field("cameraShakeViolence", &Explosion::cameraShakeViolence)
        .field("causeDamage", &Explosion::causeDamage)
        .field("damage", &Explosion::damage);
}

KZ_REGISTER_COMPONENT(Explosion);

}  // namespace kz
