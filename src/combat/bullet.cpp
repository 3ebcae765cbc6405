#include "combat/bullet.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace kz {

void bullet::onCollisionEnter(const Collision& collision) {
    // Two things hit in one step would otherwise explode the projectile twice.
    if (gameObject().destroying()) return;
    World& w = world();
    if (GameObject* tmpl = explo.get()) {
        const Vec3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
        w.instantiate(*tmpl, at, Quat(1, 0, 0, 0));
    }
    w.destroy(gameObject());
}

void bullet::reflect(TypeBuilder<bullet>& t) { t.field("explo", &bullet::explo); }

KZ_REGISTER_COMPONENT(bullet);

}  // namespace kz
