/*
 * Turns once by random angles, then moves by speed and frame time until something is touched.
 * Solid collisions and triggers both end in burst(), which decides whether the touch counts,
 * leaves the explosion and removes the fragment.
 */
#include "combat/ClusterFragment.h"

#include "combat/Projectile.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace kz {

void ClusterFragment::beforeFirstFrame() {
    Random& r = Random::shared();
    transform().rotate(Vec3(1, 0, 0), static_cast<float>(r.range(-180, 180)));
    transform().rotate(Vec3(0, 1, 0), static_cast<float>(r.range(-180, 180)));
    transform().rotate(Vec3(0, 0, 1), static_cast<float>(r.range(-180, 180)));
}

void ClusterFragment::eachFrame() { transform().translate({0, 0, speed * Time::deltaTime()}); }

void ClusterFragment::onCollisionEnter(const Collision& collision) {
    // A collision may come without contact points; the explosion then appears at the fragment's
    // own position.
    if (GameObject* other = collision.gameObject.get())
        burst(*other, collision.contacts.empty() ? transform().position() : collision.contacts.front().point);
}

void ClusterFragment::onTriggerEnter(Collider& other) { burst(other.gameObject(), transform().position()); }

// The check for a fragment already being destroyed keeps several touches in one step down to one
// explosion, since each would otherwise create its own copy.
void ClusterFragment::burst(GameObject& other, const Vec3& at) {
    // Fragments leave together from one point, and from the rocket that released them.
    if (gameObject().destroying() || other.getComponent<ClusterFragment>() || other.getComponent<Projectile>()) return;
    if (GameObject* boom = explosion.get()) world().instantiate(*boom, at, Quat(1, 0, 0, 0));
    world().destroy(gameObject());
}

void ClusterFragment::reflect(TypeBuilder<ClusterFragment>& t) {
    t.field("speed", &ClusterFragment::speed).field("explosion", &ClusterFragment::explosion);
}

KZ_REGISTER_COMPONENT(ClusterFragment);

}  // namespace kz
