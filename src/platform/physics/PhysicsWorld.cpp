// The public face of the simulation: PhysicsWorld (one per World) and Physics (the running
// engine's world). The work itself is in PhysicsWorldImpl.h and the files it lists.
#include "platform/core/Check.h"
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kz {

namespace {

// Built on first use, so it exists whenever the first physics world is constructed. A plain list
// is searched by World address; the constructor adds the entry and the destructor takes it out.
std::vector<std::pair<const World*, PhysicsWorld*>>& registryOfWorlds() {
    static std::vector<std::pair<const World*, PhysicsWorld*>> r;
    return r;
}

}  // namespace

// ==================================================================================== PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(this, world)) {
    auto& reg = registryOfWorlds();
    // One simulation per world: a second would take the bodies' callbacks from the first while
    // the first steps on.
    if (!KZ_CHECK(of(world) == nullptr, "a second physics world for the same world was refused; the first goes on"))
        return;
    // Reached only when the world had no simulation yet. A refused one stays out of the list and
    // takes no components, so of() goes on answering with the first.
    reg.emplace_back(&world, this);
    // Components that were enabled before the physics existed.
    for (GameObject* go : world.objects()) {
        if (!go->alive() || !go->activeInHierarchy()) continue;
        for (auto& c : go->components()) {
            if (!c->isActiveAndEnabled()) continue;
            // A component whose world_ is already set belongs to a simulation and is passed over,
            // so nothing is registered twice.
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->world_) addBody(*rb);
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->world_) addCollider(*col);
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Matched by this simulation, not by its World: destroying a refused second one removes
    // nothing and leaves the first findable.
    std::erase_if(registryOfWorlds(), [&](auto& e) { return e.second == this; });
    // After the list entry is gone, so of() can't return this object during the teardown. Impl's
    // destructor clears world_ and slot_ in the components still registered, which may outlive the
    // physics.
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::of(const World& world) {
    for (auto& [w, p] : registryOfWorlds())
        if (w == &world) return p;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return Engine::exists() ? of(Engine::current().world()) : nullptr; }

World& PhysicsWorld::world() const { return *impl_->world; }

void PhysicsWorld::step(float dt) { impl_->step(dt); }
void PhysicsWorld::syncTransforms() { impl_->sync(Impl::SyncScope::Everything); }

void PhysicsWorld::setSceneUnloading(bool unloading) { impl_->unloading = unloading; }

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld;
    return n;
}

// A collider counts once, either through its own object in the Bullet world or as a child of a
// body's compound. One that is registered but in neither place, such as one without a usable
// shape, is left out.
int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (auto& s : impl_->colliders) n += s->objectInWorld || s->inCompound;
    return n;
}

void PhysicsWorld::addCollider(Collider& c) { impl_->addCollider(c); }
void PhysicsWorld::removeCollider(Collider& c) { impl_->removeCollider(c, true); }
void PhysicsWorld::forgetCollider(Collider& c) { impl_->removeCollider(c, false); }
void PhysicsWorld::addBody(Rigidbody& rb) { impl_->addBody(rb); }
void PhysicsWorld::removeBody(Rigidbody& rb) { impl_->removeBody(rb); }
// Only sets a flag: the next sync of whatever scope then looks at every collider and body and
// clears it, so many setter calls cost one full pass.
void PhysicsWorld::markDirty() { impl_->dirty = true; }

void PhysicsWorld::refreshContacts(Collider& c) {
    if (c.slot_) impl_->refreshPairs(*c.slot_);
}

Vec3 PhysicsWorld::bodyVelocity(const Rigidbody& rb) const {
    // Until the body is placed, the component's own velocity_ answers; afterwards Bullet's value
    // does, which may be newer than the copy written back at the last step.
    return rb.slot_ && rb.slot_->placed ? toVec(rb.slot_->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::setBodyVelocity(Rigidbody& rb, const Vec3& v) {
    BodySlot* b = rb.slot_;
    if (!b || !b->placed || b->kinematic) return;
    // The factor scales each axis, so a locked one stays still: a factor of (1, 0, 1) turns (3, 5,
    // 2) into (3, 0, 2).
    b->body->setLinearVelocity(bt(v) * b->body->getLinearFactor());
}

Vec3 PhysicsWorld::bodyAngularVelocity(const Rigidbody& rb) const {
    return rb.slot_ && rb.slot_->placed ? toVec(rb.slot_->body->getAngularVelocity()) : rb.angularVelocity_;
}

void PhysicsWorld::setBodyAngularVelocity(Rigidbody& rb, const Vec3& w) {
    BodySlot* b = rb.slot_;
    if (!b || !b->placed || b->kinematic) return;
    b->body->setAngularVelocity(bt(w) * b->body->getAngularFactor());
}

Vec3 PhysicsWorld::bodyCenterOfMass(const Rigidbody& rb) const {
    // A transform moved since the last sync must reach Bullet first, or the answer would belong to
    // the old pose.
    impl_->sync(Impl::SyncScope::Moved);
    BodySlot* b = rb.slot_;
    if (!b || !b->placed) return rb.transform().position();
    // The Bullet body's origin is the centre of mass, not the object's origin, so no offset is
    // added.
    return toVec(b->body->getWorldTransform().getOrigin());
}

float PhysicsWorld::distanceToBody(const Rigidbody& rb, const Vec3& point) const {
    impl_->sync(Impl::SyncScope::Moved);
    BodySlot* b = rb.slot_;
    // Without solid shapes in the world there is no box to measure, so the object's position
    // stands in.
    if (!b || !b->inWorld || !b->compound || b->compound->getNumChildShapes() == 0)
        return glm::length(rb.transform().position() - point);
    btVector3 lo, hi;
    b->compound->getAabb(b->body->getWorldTransform(), lo, hi);
    btVector3 p = bt(point);
    // Clamps the point into the world-aligned box around the solid shapes. With a box from -1 to 1
    // on each axis, (4, 0, 0) clamps to (1, 0, 0) and gives 3; a point inside gives 0. The box can
    // reach beyond the shapes, so this may be less than the distance to their surface.
    btVector3 closest = p;
    closest.setMax(lo);
    closest.setMin(hi);
    return (p - closest).length();
}

// ==================================================================================== Physics

namespace {
PhysicsWorld* physicsOrWarn() {
    PhysicsWorld* p = PhysicsWorld::current();
    // Shared by all callers, so the warning appears once per run and not on every query.
    static bool warned = false;
    if (!p && !warned) {
        warned = true;
        log::warning("Physics used without a running PhysicsSystem: nothing is hit");
    }
    return p;
}
}  // namespace

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggers triggers) {
    // Cleared before the world is looked up, so a caller reusing its hit sees no old result when
    // there is no physics.
    hit = RaycastHit{};
    auto* p = physicsOrWarn();
    return p && p->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggers triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) {
    auto* p = physicsOrWarn();
    return p ? p->raycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Ref<Collider>> Physics::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                  QueryTriggers triggers) {
    auto* p = physicsOrWarn();
    return p ? p->overlapSphere(center, radius, layerMask, triggers) : std::vector<Ref<Collider>>{};
}

// Each collider keeps the other's serial, so the pair is found from either side. Repeating a call
// changes nothing, and the lists work even for colliders not registered with a physics world.
void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    auto set = [&](Collider& x, const Collider& y) {
        auto& v = x.ignored_;
        auto it = std::find(v.begin(), v.end(), y.serial());
        if (ignore && it == v.end()) v.push_back(y.serial());
        if (!ignore && it != v.end()) v.erase(it);
    };
    set(a, b);
    set(b, a);
    // Pairs Bullet already holds are refreshed so the new rule reaches them too; an unregistered
    // collider has none.
    if (a.world_) a.world_->refreshContacts(a);
    if (b.world_) b.world_->refreshContacts(b);
}

bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) { return a.ignores(b); }

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (auto* p = physicsOrWarn()) p->ignoreLayerCollision(a, b, ignore);
}

// Asks for the world without the warning: reading a setting is harmless without physics, and the
// answer is then false.
bool Physics::getIgnoreLayerCollision(int a, int b) {
    auto* p = PhysicsWorld::current();
    return p && p->getIgnoreLayerCollision(a, b);
}

Vec3 Physics::gravity() {
    auto* p = PhysicsWorld::current();
    // The same value a new simulation starts with, so callers read one default before and after it
    // is created.
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
    if (auto* p = physicsOrWarn()) p->setGravity(g);
}

void Physics::syncTransforms() {
    if (auto* p = PhysicsWorld::current()) p->syncTransforms();
}

}  // namespace kz
