/*
 * Moves a rocket, steers it and ends it. onCreate() settles which shapes may touch,
 * beforeFirstFrame() collects the targets and gives the push, and from then on physics steps drive
 * the speed while frames count the lifetime and steer. Contacts pass through hit() and an expired
 * lifetime goes straight to Explode(); `exploded_` makes whichever comes first the only one that
 * counts.
 */
#include "combat/Projectile.h"

#include "platform/core/Engine.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "platform/packages/BezierPath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace kz {

void Projectile::onCreate() {
    // A collider assigned beforehand takes precedence over the one found on the object.
    if (!collider.get()) collider = Ref(gameObject().getComponent<Collider>());
    if (seekTag != "Enemy") return;
    // A player rocket starts inside the ship: the ship's own shape must not set it off.
    if (GameObject* player = world().findWithTag("PlayerCollider"))
        playerCollider_ = Ref(player->getComponent<Collider>());
    Collider* own = collider.get();
    Collider* ship = playerCollider_.get();
    if (own && ship) Physics::ignoreCollision(*own, *ship);
}

// The list has to be filled before the first seek(), or a seeker would fly straight until the
// first refresh.
void Projectile::beforeFirstFrame() {
    UpdateEnemyList();
    if (Rigidbody* body = gameObject().getComponent<Rigidbody>()) body->addRelativeForce({0, 0, initialForce}, ForceMode::Force);
}

// The list holds references and is refreshed only every targetListUpdateRate seconds, so entries
// can die in between; seek() skips those.
void Projectile::UpdateEnemyList() {
    enemyList_.clear();
    for (GameObject* g : world().findAllWithTag(seekTag)) enemyList_.push_back(Ref(g));
    targetListUpdateTimer_ = 0;
}

void Projectile::eachPhysicsStep() {
    // A rocket with a push keeps the velocity physics gives it. With initialForce 0, the velocity
    // is set along the nose at each step, so a turn made by seek() bends the course at the next
    // one.
    if (initialForce != 0) return;
    if (Rigidbody* body = gameObject().getComponent<Rigidbody>()) body->setVelocity(transform().forward() * speed);
}

void Projectile::eachFrame() {
    const float dt = Time::deltaTime();
    lifeTimer_ += dt;
    if (lifeTimer_ >= lifetime) Explode(transform().position());
    if (projectileType == ProjectileType::Seeker) seek(dt);
}

// Picks the target by angle, not by distance: the largest cosine to the nose wins. An enemy 500
// away and 10° off (0.98) beats one 50 away and 40° off (0.77). One behind the rocket can still be
// chosen when nothing lies closer to the nose.
void Projectile::seek(float dt) {
    targetListUpdateTimer_ += dt;
    if (targetListUpdateTimer_ >= targetListUpdateRate) UpdateEnemyList();

    const Vec3 own = transform().position();
    const Vec3 forward = transform().forward();
    // Nothing ahead: keep flying at a point far out along the nose.
    Vec3 target = forward * 1000000.f;
    float best = -1;
    for (const Ref<GameObject>& candidate : enemyList_) {
        GameObject* g = candidate.get();
        if (!g || g->destroying()) continue;
        const Vec3 to = g->transform().position() - own;
        const float len = glm::length(to);
        // A candidate at the rocket's own position has no direction, and dividing by its length
        // would give NaN.
        if (len <= 0) continue;
        const float dot = glm::dot(to / len, forward);
        if (dot > best) {
            target = g->transform().position();
            best = dot;
        }
    }
    const Vec3 look = target - own;
    if (glm::length(look) <= 0) return;
    // The share of the remaining turn made this frame: about 1.7% at 60 fps with seekRate 1. The
    // clamp keeps a long frame from turning past the target.
    const float t = std::clamp(dt * seekRate, 0.f, 1.f);
    transform().setRotation(nlerp(transform().rotation(), lookRotation(glm::normalize(look)), t));
}

void Projectile::onCollisionEnter(const Collision& collision) {
    // A collision may carry no contact points; the rocket's own position then stands in.
    const Vec3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    hit(collision.collider.get(), at);
}

void Projectile::onTriggerEnter(Collider& other) {
    // Another rocket's or a fragment's shape is not a target.
    if (other.gameObject().getComponent<Projectile>()) return;
    if (&other == playerCollider_.get()) return;
    // A trigger reports no contact point, so the explosion goes where the rocket is.
    hit(&other, transform().position());
}

void Projectile::hit(Collider* other, const Vec3& point) {
    // Without this check, a second contact would send the damage again, even though Explode()
    // ignores repeats.
    if (exploded_) return;
    Explode(point);
    // Read after Explode() has already called destroy(), so this relies on the object staying
    // alive until the call returns. Only the Direct type sends damage from here.
    if (damageType == DamageType::Direct && other) kz::sendMessageUpwards(other->gameObject(), "ChangeHealth2", damage);
}

void Projectile::Explode(const Vec3& position) {
    // Two contacts in one step, or a contact in the frame the lifetime ends, explode it once.
    if (exploded_) return;
    // Set before anything is spawned, so a contact arising from the spawning cannot start a second
    // explosion.
    exploded_ = true;
    World& w = world();
    if (GameObject* boom = explosion.get()) w.instantiate(*boom, position, Quat(1, 0, 0, 0));
    if (projectileType == ProjectileType::ClusterBomb) {
        if (GameObject* fragment = clusterBomb.get())
            for (int k = 0; k <= clusterBombNum; ++k)
                w.instantiate(*fragment, transform().position(), transform().rotation());
    }
    w.destroy(gameObject());
}

void Projectile::reflect(TypeBuilder<Projectile>& t) {
    // The target list and the ship's collider are not registered; beforeFirstFrame() and
    // onCreate() fill them.
    t.field("projectileType", &Projectile::projectileType)
        .field("damageType", &Projectile::damageType)
        .field("damage", &Projectile::damage)
        .field("speed", &Projectile::speed)
        .field("initialForce", &Projectile::initialForce)
        .field("lifetime", &Projectile::lifetime)
        .field("seekRate", &Projectile::seekRate)
        .field("seekTag", &Projectile::seekTag)
        .field("explosion", &Projectile::explosion)
        .field("targetListUpdateRate", &Projectile::targetListUpdateRate)
        .field("clusterBomb", &Projectile::clusterBomb)
        .field("clusterBombNum", &Projectile::clusterBombNum)
        .state("lifeTimer", &Projectile::lifeTimer_)
        .state("targetListUpdateTimer", &Projectile::targetListUpdateTimer_)
        .field("collider", &Projectile::collider)
        .op("MultiplyDamage", &Projectile::MultiplyDamage)
        .op("MultiplyInitialForce", &Projectile::MultiplyInitialForce)
        .op("UpdateEnemyList", &Projectile::UpdateEnemyList);
}

KZ_REGISTER_COMPONENT(Projectile);

}  // namespace kz
