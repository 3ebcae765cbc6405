// Queries: ray casts (closest and all hits) and sphere overlaps, filtered by layer mask and
// trigger choice. Each first takes over transforms moved since the last sync.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace kz {

namespace {

// Which colliders a query accepts.
struct QueryFilter {
    // Bit n stands for layer n, so a mask of 5 accepts layers 0 and 2.
    std::uint32_t mask;
    bool triggers;
    bool accept(const ColliderSlot* s) const {
        if (!s || s->removed || !s->collider) return false;
        int layer = s->collider->gameObject().layer();
        // A layer out of range counts as layer 0, which also keeps the shift below within the 32
        // bits of the mask.
        if (layer < 0 || layer >= Layers::kMax) layer = 0;
        return ((mask >> layer) & 1u) && (triggers || !s->trigger);
    }
    // Broadphase: our own objects only; a body's shapes are filtered one by one on a hit.
    bool wants(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kTagBody) return true;
        return o->getUserIndex() == kTagCollider && accept(static_cast<ColliderSlot*>(o->getUserPointer()));
    }
};

// For a hit on a compound, Bullet passes the child index in m_triangleIndex. A plain shape may
// come without shape info; the -1 used then still finds the slot of a collider object, but gives
// null for a body.
ColliderSlot* slotHit(const btCollisionWorld::LocalRayResult& r) {
    return slotOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
}

// Bullet reports some normals in the object's own space. Those are turned by its rotation only, as
// a direction has no position.
btVector3 normalHit(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    return normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

// Keeps the nearest accepted hit. The fraction it returns shortens the ray for the rest of the
// test, so Bullet can skip what lies further away.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderSlot* best = nullptr;
    btVector3 normal{0, 0, 0};

    explicit ClosestRay(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderSlot* s = slotHit(r);
        // Returning the fraction unchanged means a rejected collider does not shorten the ray, so
        // one behind a trigger that the query leaves out is still found.
        if (!filter.accept(s)) return m_closestHitFraction;
        // The first accepted hit is taken whatever its fraction; after that only a strictly nearer
        // one replaces it, so on a tie the earlier report stays.
        if (best && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = s;
        normal = normalHit(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

// Collects every accepted hit in the order Bullet reports them, which is not by distance;
// raycastAll sorts them afterwards.
struct AllRay : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        ColliderSlot* slot;
        btVector3 normal;
    };
    QueryFilter filter;
    std::vector<Hit> hits;

    explicit AllRay(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderSlot* s = slotHit(r);
        if (!filter.accept(s)) return m_closestHitFraction;
        hits.push_back({r.m_hitFraction, s, normalHit(r, normalInWorldSpace)});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep looking at everything along the ray
    }
};

// Collects colliders rather than points. One that touches at several points is added several
// times, and overlapSphere removes the repeats.
struct OverlapResult : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    QueryFilter filter;
    std::vector<ColliderSlot*> found;

    OverlapResult(const btCollisionObject* q, QueryFilter f) : query(q), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.wants(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Points with a gap do not count, while shapes that just touch, at distance 0, do.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the two objects in either order, so the query sphere has to be
        // looked for on both sides.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
        // The wrapper's shape is the child that was hit, so one collider of a compound is found
        // and filtered on its own.
        auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
        if (filter.accept(s)) found.push_back(s);
        return 0;
    }
};

}  // namespace

// Turns origin, direction and distance into the two end points Bullet wants, or returns false when
// there is no ray to cast. The direction may have any length: (0, 0, 2) with maxDistance 10 ends
// 10 units along z, not 20.
bool PhysicsWorld::Impl::rayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from,
                                 btVector3& to, float& length) {
    // Only NaN is refused for maxDistance. Infinity is a valid way to ask for no limit and is cut
    // to kLongestRay below.
    if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance)) {
        log::warning("Ray cast with a position or direction that is not a number; nothing is hit");
        return false;
    }
    float len = glm::length(direction);
    // A direction of nearly zero length cannot be normalised by the division below. A zero or
    // negative distance gives no ray either, and neither case logs a warning.
    if (len < 1e-12f || !(maxDistance > 0)) return false;
    length = std::min(maxDistance, kLongestRay);
    from = bt(origin);
    to = bt(origin + direction / len * length);
    return true;
}

// Turns a fraction of the ray into world values. With length 40, a fraction of 0.25 gives distance
// 10 and the point a quarter of the way from from to to.
void PhysicsWorld::Impl::fill(RaycastHit& hit, const btVector3& from, const btVector3& to, float fraction, float length,
                              ColliderSlot* s, btVector3 normal) const {
    hit.point = toVec(from.lerp(to, fraction));
    // A zero normal stays zero, since normalising it would divide by zero.
    hit.normal = normal.length2() > 0 ? toVec(normal.normalized()) : Vec3(0);
    hit.distance = fraction * length;
    hit.collider = Ref<Collider>(s->collider);
    hit.rigidbody = s->bodyRef;
    // A collider that belongs to a body reports the body's object, which need not be the one the
    // collider sits on. deliver picks the object in the same way.
    hit.gameObject = s->bodyObject ? s->bodyObject : Ref<GameObject>(&s->collider->gameObject());
}

bool PhysicsWorld::Impl::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                                 std::uint32_t mask, QueryTriggers triggers) {
    // Cleared before any early return, so a miss leaves nothing of an earlier hit behind.
    hit = RaycastHit{};
    btVector3 from, to;
    float length;
    // Checked before the sync, so a ray that cannot hit costs no transform update.
    if (!rayEnds(origin, direction, maxDistance, from, to, length)) return false;
    sync(SyncScope::Moved);
    ClosestRay cb({mask, triggers == QueryTriggers::Collide});
    dyn.rayTest(from, to, cb);
    if (!cb.best) return false;
    fill(hit, from, to, cb.m_closestHitFraction, length, cb.best, cb.normal);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::Impl::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                       std::uint32_t mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    btVector3 from, to;
    float length;
    if (!rayEnds(origin, direction, maxDistance, from, to, length)) return out;
    sync(SyncScope::Moved);
    AllRay cb({mask, triggers == QueryTriggers::Collide});
    dyn.rayTest(from, to, cb);
    // Nearest first. Hits at exactly the same fraction are ordered by serial, so the result does
    // not depend on the order in which Bullet visits the objects.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRay::Hit& a, const AllRay::Hit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.slot->serial < b.slot->serial;
    });
    out.resize(cb.hits.size());
    for (size_t i = 0; i < cb.hits.size(); ++i)
        fill(out[i], from, to, cb.hits[i].fraction, length, cb.hits[i].slot, cb.hits[i].normal);
    return out;
}

std::vector<Ref<Collider>> PhysicsWorld::Impl::overlapSphere(const Vec3& center, float radius, std::uint32_t mask,
                                                             QueryTriggers triggers) {
    std::vector<Ref<Collider>> out;
    if (!isFinite(center) || !std::isfinite(radius)) {
        log::warning("Sphere overlap with a centre or radius that is not a number; nothing is found");
        return out;
    }
    // A negative radius finds nothing, without a warning. Zero is allowed and works almost as a
    // point test, as the sphere is raised to kMinExtent.
    if (radius < 0) return out;
    sync(SyncScope::Moved);
    btSphereShape sphere(std::max(radius, kMinExtent));
    // A temporary object that is not added to the world. Its shape has no user pointer, so
    // childPairCallback lets it through and the choice is left to the filter in cb.
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapResult cb(&query, {mask, triggers == QueryTriggers::Collide});
    dyn.contactTest(&query, cb);
    // Sorting by serial gives a repeatable order and also puts repeats of one collider next to
    // each other, which std::unique needs to remove them.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    out.reserve(cb.found.size());
    for (ColliderSlot* s : cb.found) out.emplace_back(s->collider);
    return out;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggers triggers) {
    return impl_->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggers triggers) {
    return impl_->raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Ref<Collider>> PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                       QueryTriggers triggers) {
    return impl_->overlapSphere(center, radius, layerMask, triggers);
}

}  // namespace kz
