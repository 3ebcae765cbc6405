#include "flight/SurfaceBounce.h"

#include "flight/CameraMath.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace kz {

void SurfaceBounce::deflect(const Collision& c) {
    if (c.contacts.empty()) return;
    if (const Rigidbody* other = c.rigidbody.get(); other && !other->isKinematic()) return;  // a moving thing: physics
    if (const Collider* other = c.collider.get(); other && other->isTrigger()) return;
    Vec3 n{0, 0, 0};
    for (const ContactPoint& p : c.contacts) n += p.normal;
    if (glm::length(n) < 1e-5f) return;
    n = glm::normalize(n);  // from the surface towards the ship
    Transform& t = transform();
    const Vec3 forward = t.forward();
    const float into = glm::dot(forward, n);
    if (into >= 0) return;  // already leaving
    Vec3 away = forward - (1 + std::clamp(bounce, 0.f, 1.f)) * into * n;
    // Head-on, the reflection of a pure slide is no direction at all: leave along the surface's normal.
    if (glm::length(away) < 1e-3f) away = n;
    t.setRotation(lookRotation(glm::normalize(away), t.up(), t.rotation()));
    t.setPosition(t.position() + n * std::max(push, 0.f));
}

void SurfaceBounce::reflect(TypeBuilder<SurfaceBounce>& t) {
    t.field("bounce", &SurfaceBounce::bounce).field("push", &SurfaceBounce::push);
}

KZ_REGISTER_COMPONENT(SurfaceBounce);

}  // namespace kz
