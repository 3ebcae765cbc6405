// The simulation on Bullet 3. Everything that touches a Bullet type lives in this file.
//
// How the game's objects map onto Bullet:
// - a Rigidbody is one btRigidBody whose shape is a btCompoundShape holding the solid shapes
//   of its colliders (each child is a collider's own shape, placed relative to the body);
// - a static collider (no body above it) is one btCollisionObject of its own;
// - a trigger is always a btCollisionObject of its own (no contact response); a trigger on a
//   body is moved to the body's pose before and after every step.
// Every Bullet shape made for a collider carries its ColliderSlot as user pointer, so contacts,
// rays and overlaps name the exact collider, also inside a compound.
//
// Filtering: broadphase groups keep static-static and kinematic-static solid pairs apart and a
// body's own shapes from each other; the layer matrix and ignored pairs are checked per shape
// pair inside the compound algorithms (every step), and once more when contacts are read.
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace kz {

namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

// Broadphase groups. Solid static shapes and kinematic bodies only meet dynamic bodies and
// triggers; triggers meet everything (also static shapes and other triggers).
constexpr int kGroupDynamic = 1, kGroupKinematic = 2, kGroupStatic = 4, kGroupTrigger = 8;
constexpr int kGroupAll = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger;

// btCollisionObject::getUserIndex() tells what the user pointer is.
constexpr int kTagBody = 1;      // BodySlot
constexpr int kTagCollider = 2;  // ColliderSlot (static shape or trigger)

// Solid shapes closer than this count as touching (the usual contact offset); triggers report
// only real overlap.
constexpr float kContactOffset = 0.01f;
// Shapes never get thinner than this (a scale of 0 is used to hide things).
constexpr float kMinExtent = 1e-4f;
// "Unlimited" rays end here.
constexpr float kLongestRay = 1e6f;
constexpr float kHullMargin = 0.01f;

enum class Event { Enter, Stay, Exit };

}  // namespace

namespace detail {

struct BodySlot;

struct ColliderSlot {
    PhysicsWorld::Impl* impl = nullptr;
    Collider* collider = nullptr;    // valid while registered (and during its own removal)
    Transform* transform = nullptr;  // the collider's object's
    unsigned long long serial = 0;
    bool removed = false;

    std::unique_ptr<btCollisionShape> shape;    // null: no usable shape (takes no part)
    std::unique_ptr<btCollisionObject> object;  // own placement (static shape or trigger)
    bool objectInWorld = false;

    BodySlot* body = nullptr;  // the body it moves with
    Ref<Rigidbody> bodyRef;    // the same, safe for callbacks
    Ref<GameObject> bodyObject;
    bool needsRebind = true;
    bool placeDirty = true;
    bool inCompound = false;
    int childIndex = -1;
    btTransform rel = btTransform::getIdentity();  // pose relative to the body

    unsigned long long stamp = ~0ull;
    int layer = 0;
    bool trigger = false;
    PhysicMaterial material;

    // The geometry the shape was built from.
    bool built = false;
    bool badCenter = false;
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0}, size{0}, scale{1};
    float radius = 0, height = 0;
    int direction = 1;
    std::vector<Vec3> points;
};

struct BodyRaw {
    float mass = 0, drag = 0, angularDrag = 0;
    bool gravity = false, kinematic = false;
    bool fp[3] = {}, fr[3] = {};
    bool operator==(const BodyRaw& o) const {
        auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return same(mass, o.mass) && same(drag, o.drag) && same(angularDrag, o.angularDrag) && gravity == o.gravity &&
               kinematic == o.kinematic && std::equal(fp, fp + 3, o.fp) && std::equal(fr, fr + 3, o.fr);
    }
};

struct BodySlot {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;  // the body's object's
    unsigned long long serial = 0;
    std::unique_ptr<btCompoundShape> compound;  // declared first: the body goes first
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderSlot*> members;    // solid shapes, by serial
    std::vector<ColliderSlot*> followers;  // triggers riding on the body, by serial
    bool inWorld = false;
    bool rebuild = true;
    bool placed = false;
    // The centre of mass in the object's frame: the Bullet body sits there, the object's pose
    // is the body's pose times comInv.
    btTransform com = btTransform::getIdentity();
    btTransform comInv = btTransform::getIdentity();
    bool hasRaw = false;
    BodyRaw raw;
    float mass = 1, drag = 0, angularDrag = 0;
    bool kinematic = false;
    bool movedKinematic = false;  // movePosition/moveRotation this step
    unsigned long long stamp = ~0ull;
    btVector3 preVelocity{0, 0, 0};
    bool written = false;
    Vec3 writtenPos{0};
    Quat writtenRot{1, 0, 0, 0};
};

}  // namespace detail

using detail::BodyRaw;
using detail::BodySlot;
using detail::ColliderSlot;

namespace {

bool pairAllowed(const ColliderSlot& a, const ColliderSlot& b);

// Bullet calls these for every pair of child shapes inside compounds, each step.
bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
    if (!a || !b) return true;  // a query shape
    return pairAllowed(*a, *b);
}

bool contactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                          const btCollisionObjectWrapper* w1, int, int) {
    auto* a = static_cast<const ColliderSlot*>(w0->getCollisionShape()->getUserPointer());
    auto* b = static_cast<const ColliderSlot*>(w1->getCollisionShape()->getUserPointer());
    if (!a || !b) return true;
    const PhysicMaterial& ma = a->material;
    const PhysicMaterial& mb = b->material;
    cp.m_combinedFriction = PhysicMaterial::combine(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return true;
}

BodySlot* ownerBodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagBody) return static_cast<BodySlot*>(o->getUserPointer());
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderSlot*>(o->getUserPointer())->body;
    return nullptr;
}

struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        BodySlot* b0 = ownerBodyOf(o0);
        return !b0 || b0 != ownerBodyOf(o1);  // a body's own shapes never meet
    }
};

// Which colliders a query accepts.
struct QueryFilter {
    std::uint32_t mask;
    bool triggers;
    bool accept(const ColliderSlot* s) const {
        if (!s || s->removed || !s->collider) return false;
        int layer = s->collider->gameObject().layer();
        if (layer < 0 || layer >= Layers::kMax) layer = 0;
        return ((mask >> layer) & 1u) && (triggers || !s->trigger);
    }
};

bool ours(const btCollisionObject* o) { return o->getUserIndex() == kTagBody || o->getUserIndex() == kTagCollider; }

// The collider of a ray hit or contact: the object's own, or a compound child's.
ColliderSlot* slotOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    if (!b->compound || o->getCollisionShape() != b->compound.get()) return nullptr;
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderSlot*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderSlot* best = nullptr;
    btVector3 normal{0, 0, 0};

    explicit ClosestRay(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ours(o)) return false;
        return o->getUserIndex() == kTagBody || filter.accept(static_cast<ColliderSlot*>(o->getUserPointer()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderSlot* s = slotOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!filter.accept(s)) return m_closestHitFraction;
        if (best && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = s;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct AllRay : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        ColliderSlot* slot;
        btVector3 normal;
    };
    QueryFilter filter;
    std::vector<Hit> hits;

    explicit AllRay(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ours(o)) return false;
        return o->getUserIndex() == kTagBody || filter.accept(static_cast<ColliderSlot*>(o->getUserPointer()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderSlot* s = slotOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!filter.accept(s)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, s, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep looking at everything along the ray
    }
};

struct OverlapResult : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    QueryFilter filter;
    std::vector<ColliderSlot*> found;

    OverlapResult(const btCollisionObject* q, QueryFilter f) : query(q), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ours(o)) return false;
        return o->getUserIndex() == kTagBody || filter.accept(static_cast<ColliderSlot*>(o->getUserPointer()));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
        auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
        if (filter.accept(s)) found.push_back(s);
        return 0;
    }
};

std::vector<std::pair<const World*, PhysicsWorld*>>& registryOfWorlds() {
    static std::vector<std::pair<const World*, PhysicsWorld*>> r;
    return r;
}

}  // namespace

// ==================================================================================== Impl

struct PhysicsWorld::Impl {
    struct PairState {
        unsigned long long a = 0, b = 0;  // collider serials, a < b
        ColliderSlot* sa = nullptr;
        ColliderSlot* sb = nullptr;
        bool trigger = false;
        bool announcedA = false, announcedB = false;  // enter delivered to that side
        bool dead = false;
        int first = 0, count = 0;  // contact points (normals from b towards a)
        Vec3 relativeVelocity{0};  // velocity of b minus velocity of a
        Vec3 impulse{0};           // on a
    };
    struct Found {
        unsigned long long a, b;
        ColliderSlot* sa;
        ColliderSlot* sb;
        unsigned order;
        ContactPoint cp;
        Vec3 impulse;
    };

    PhysicsWorld* self;
    World* world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn;
    OverlapFilter filter;
    btEmptyShape emptyShape;

    // Sorted by serial (creation order): every walk over them is deterministic.
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::unordered_map<const GameObject*, BodySlot*> bodyByObject;  // look-up only
    std::vector<std::unique_ptr<btCollisionShape>> retired;         // freed at the end of a sync
    std::vector<std::unique_ptr<ColliderSlot>> deadSlots;           // freed when no callback runs

    std::uint32_t collides[Layers::kMax];
    Vec3 gravity{0, -9.81f, 0};
    bool dirty = true;
    bool ownersDirty = true;
    unsigned long long syncedStamp = ~0ull;
    bool unloading = false;       // between a system's sceneUnloading and the next step or frame end
    bool persistentOnly = false;  // exits of an unloading scene go to kept objects only
    bool stepping = false;

    std::vector<Found> found;
    std::vector<PairState> pairs, nextPairs, exits;
    std::vector<ContactPoint> contacts, nextContacts;
    bool dispatching = false;
    int depth = 0;
    std::vector<std::unique_ptr<std::vector<Ref<Component>>>> receiverScratch;
    std::vector<std::unique_ptr<Collision>> collisionScratch;

    Impl(PhysicsWorld* s, World& w)
        : self(s), world(&w), dispatcher(&config), dyn(&dispatcher, &broadphase, &solver, &config) {
        std::fill(std::begin(collides), std::end(collides), kAllLayers);
        dyn.setGravity(bt(gravity));
        dyn.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        gCompoundChildShapePairCallback = childPairCallback;
        gCompoundCompoundChildShapePairCallback = childPairCallback;
        gContactAddedCallback = contactAddedCallback;
    }

    ~Impl() {
        for (auto& b : bodies) {
            if (b->inWorld) dyn.removeRigidBody(b->body.get());
            b->rb->world_ = nullptr;
            b->rb->slot_ = nullptr;
        }
        for (auto& s : colliders) {
            if (s->objectInWorld) dyn.removeCollisionObject(s->object.get());
            s->collider->world_ = nullptr;
            s->collider->slot_ = nullptr;
        }
        bodies.clear();
        colliders.clear();
    }

    // ------------------------------------------------------------------ registration

    template <typename T>
    static void insertBySerial(std::vector<std::unique_ptr<T>>& v, std::unique_ptr<T> x) {
        auto at = std::upper_bound(v.begin(), v.end(), x->serial,
                                   [](unsigned long long s, const std::unique_ptr<T>& y) { return s < y->serial; });
        v.insert(at, std::move(x));
    }
    template <typename T>
    static auto findBySerial(std::vector<std::unique_ptr<T>>& v, unsigned long long serial) {
        return std::lower_bound(v.begin(), v.end(), serial,
                                [](const std::unique_ptr<T>& y, unsigned long long s) { return y->serial < s; });
    }

    void addCollider(Collider& c) {
        auto s = std::make_unique<ColliderSlot>();
        s->impl = this;
        s->collider = &c;
        s->transform = &c.transform();
        s->serial = c.serial();
        s->layer = -1;  // taken over at the first sync
        c.slot_ = s.get();
        c.world_ = self;
        insertBySerial(colliders, std::move(s));
        dirty = true;
    }

    // Takes the collider out of the simulation; with callbacks, ends its contacts.
    void removeCollider(Collider& c, bool callbacks) {
        ColliderSlot* s = c.slot_;
        if (!s) return;
        c.slot_ = nullptr;
        c.world_ = nullptr;
        // The exits below still go to its body's object.
        Ref<Rigidbody> bodyRef = s->bodyRef;
        Ref<GameObject> bodyObject = s->bodyObject;
        detach(*s);
        s->bodyRef = bodyRef;
        s->bodyObject = bodyObject;
        removeObject(*s);
        s->object.reset();
        retire(std::move(s->shape));
        s->removed = true;
        auto it = findBySerial(colliders, s->serial);
        deadSlots.push_back(std::move(*it));
        colliders.erase(it);
        dirty = true;
        if (callbacks) {
            // A scene being unloaded ends its contacts silently, except towards kept objects.
            bool saved = persistentOnly;
            persistentOnly = persistentOnly || (unloading && s->collider->gameObject().destroying());
            endContacts(*s);
            persistentOnly = saved;
        } else {
            for (auto* list : {&pairs, &exits})
                for (auto& p : *list)
                    if (p.sa == s || p.sb == s) p.dead = true;
            s->collider = nullptr;
        }
        tidy();
    }

    void addBody(Rigidbody& rb) {
        GameObject& go = rb.gameObject();
        if (bodyByObject.count(&go)) {
            log::warning("\"{}\" has two Rigidbody components; the second takes no part in physics", go.name());
            return;
        }
        auto b = std::make_unique<BodySlot>();
        b->rb = &rb;
        b->transform = &rb.transform();
        b->serial = rb.serial();
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(b.get());
        b->body->setUserIndex(kTagBody);
        rb.slot_ = b.get();
        rb.world_ = self;
        bodyByObject[&go] = b.get();
        insertBySerial(bodies, std::move(b));
        ownersDirty = true;
        dirty = true;
    }

    void removeBody(Rigidbody& rb) {
        BodySlot* b = rb.slot_;
        if (!b) return;
        rb.velocity_ = toVec(b->body->getLinearVelocity());
        rb.angularVelocity_ = toVec(b->body->getAngularVelocity());
        rb.slot_ = nullptr;
        rb.world_ = nullptr;
        if (b->inWorld) dyn.removeRigidBody(b->body.get());
        for (auto* list : {&b->members, &b->followers})
            for (ColliderSlot* s : *list) {
                s->body = nullptr;
                s->bodyRef.reset();
                s->bodyObject.reset();
                s->inCompound = false;
                s->needsRebind = true;
                removeObject(*s);
            }
        bodyByObject.erase(&rb.gameObject());
        bodies.erase(findBySerial(bodies, b->serial));
        ownersDirty = true;
        dirty = true;
    }

    void retire(std::unique_ptr<btCollisionShape> shape) {
        if (!shape) return;
        shape->setUserPointer(nullptr);
        retired.push_back(std::move(shape));
    }

    void removeObject(ColliderSlot& s) {
        if (s.objectInWorld) {
            dyn.removeCollisionObject(s.object.get());
            s.objectInWorld = false;
        }
    }

    // Leaves its body (the body's compound is rebuilt at the next sync).
    void detach(ColliderSlot& s) {
        if (!s.body) return;
        auto& m = s.body->members;
        if (auto it = std::find(m.begin(), m.end(), &s); it != m.end()) {
            m.erase(it);
            s.body->rebuild = true;
        }
        auto& f = s.body->followers;
        f.erase(std::remove(f.begin(), f.end(), &s), f.end());
        s.body = nullptr;
        s.bodyRef.reset();
        s.bodyObject.reset();
        s.inCompound = false;
        s.childIndex = -1;
    }

    void tidy() {
        if (dispatching || depth > 0) return;
        std::erase_if(pairs, [](const PairState& p) { return p.dead; });
        deadSlots.clear();
    }

    void refreshPairs(const ColliderSlot& s) {
        btCollisionObject* o = nullptr;
        if (s.objectInWorld)
            o = s.object.get();
        else if (s.body && s.body->inWorld)
            o = s.body->body.get();
        if (o && o->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
    }

    void refreshAllPairs() {
        auto& objs = dyn.getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i)
            if (objs[i]->getBroadphaseHandle())
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(objs[i]->getBroadphaseHandle(), &dispatcher);
    }

    // ------------------------------------------------------------------ shapes

    static float maxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

    std::unique_ptr<btCollisionShape> buildShape(const Collider& c, const ShapeDesc& d, const Vec3& scaleIn) {
        const Vec3 s = glm::abs(scaleIn);
        const std::string& name = c.gameObject().name();
        auto ext = [](float v) { return std::max(std::abs(v), kMinExtent); };
        switch (d.kind) {
            case ShapeKind::Box: {
                Vec3 size = d.size;
                if (!isFinite(size)) {
                    log::warning("BoxCollider on \"{}\": size is not a number; using 1 x 1 x 1", name);
                    size = Vec3(1);
                }
                Vec3 h = glm::abs(size) * s * 0.5f;
                return std::make_unique<btBoxShape>(btVector3(ext(h.x), ext(h.y), ext(h.z)));
            }
            case ShapeKind::Sphere: {
                float r = d.radius;
                if (!std::isfinite(r) || r < 0) {
                    log::warning("SphereCollider on \"{}\": radius {} is not a number of at least 0; using {}", name, r,
                                 std::isfinite(r) ? -r : 0.5f);
                    r = std::isfinite(r) ? -r : 0.5f;
                }
                return std::make_unique<btSphereShape>(ext(r * std::max({s.x, s.y, s.z})));
            }
            case ShapeKind::Capsule: {
                float r = d.radius, h = d.height;
                if (!std::isfinite(r) || r < 0) {
                    log::warning("CapsuleCollider on \"{}\": radius {} is not a number of at least 0; using 0.5", name,
                                 r);
                    r = 0.5f;
                }
                if (!std::isfinite(h) || h < 0) {
                    log::warning("CapsuleCollider on \"{}\": height {} is not a number of at least 0; using 2", name,
                                 h);
                    h = 2.f;
                }
                int axis = d.direction;
                if (axis < 0 || axis > 2) {
                    log::warning("CapsuleCollider on \"{}\": direction {} is not 0, 1 or 2; using 1 (Y)", name, axis);
                    axis = 1;
                }
                float sAxis = s[axis];
                float sSide = maxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
                float radius = ext(r * sSide);
                float cylinder = std::max(0.f, h * sAxis - 2 * radius);
                if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
                if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                return std::make_unique<btCapsuleShape>(radius, cylinder);
            }
            case ShapeKind::ConvexMesh:
                return buildHull(name, d.points ? *d.points : std::vector<Vec3>{}, s);
        }
        return nullptr;
    }

    static std::unique_ptr<btCollisionShape> boxHull(btVector3 lo, btVector3 hi) {
        btVector3 mid = (lo + hi) * 0.5f;
        btVector3 half = (hi - lo) * 0.5f;
        half.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
        auto hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < 8; ++i)
            hull->addPoint(mid + btVector3(i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(),
                                           i & 4 ? half.z() : -half.z()),
                           false);
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        return hull;
    }

    std::unique_ptr<btCollisionShape> buildHull(const std::string& name, const std::vector<Vec3>& in, const Vec3& s) {
        std::vector<btVector3> pts;
        pts.reserve(in.size());
        size_t bad = 0;
        for (const Vec3& p : in) {
            if (isFinite(p))
                pts.push_back(bt(p * s));
            else
                ++bad;
        }
        if (bad) log::warning("MeshCollider on \"{}\": {} of its points are not numbers; they are left out", name, bad);
        if (pts.empty()) {
            log::warning("MeshCollider on \"{}\": no usable points; the shape takes no part in physics", name);
            return nullptr;
        }
        btVector3 lo = pts[0], hi = pts[0];
        for (auto& p : pts) {
            lo.setMin(p);
            hi.setMax(p);
        }
        const float extent = std::max((hi - lo).length(), 1e-6f);
        const float eps = 1e-4f * std::max(1.f, extent);
        // Four points spanning the largest volume we can find quickly; none means flat.
        bool flat = pts.size() < 4;
        if (!flat) {
            btVector3 p0 = pts[0], p1 = p0;
            for (auto& p : pts)
                if ((p - p0).length2() > (p1 - p0).length2()) p1 = p;
            btVector3 axis = p1 - p0;
            btVector3 p2 = p0;
            float best = 0;
            for (auto& p : pts) {
                float d = axis.cross(p - p0).length();
                if (d > best) best = d, p2 = p;
            }
            btVector3 n = axis.cross(p2 - p0);
            if (axis.length() < eps || n.length() < eps * axis.length()) {
                flat = true;
            } else {
                n.normalize();
                float far = 0;
                for (auto& p : pts) far = std::max(far, std::abs(n.dot(p - p0)));
                flat = far < eps;
            }
        }
        if (flat) {
            log::warning("MeshCollider on \"{}\": its {} points span no volume; using their bounding box", name,
                         pts.size());
            return boxHull(lo, hi);
        }
        btConvexHullComputer hull;
        float made = hull.compute(&pts[0].x(), sizeof(btVector3), static_cast<int>(pts.size()), 0, 0);
        if (made < 0 || hull.vertices.size() < 4) {
            log::warning("MeshCollider on \"{}\": no convex hull could be made of its points; using their bounding box",
                         name);
            return boxHull(lo, hi);
        }
        // Points inside the hull mean the mesh was not convex: it is replaced by its hull.
        size_t inside = 0;
        {
            std::vector<btVector4> planes;
            for (int f = 0; f < hull.faces.size(); ++f) {
                const btConvexHullComputer::Edge* e0 = &hull.edges[hull.faces[f]];
                const btConvexHullComputer::Edge* e1 = e0->getNextEdgeOfFace();
                const btConvexHullComputer::Edge* e2 = e1->getNextEdgeOfFace();
                btVector3 a = hull.vertices[e0->getSourceVertex()];
                btVector3 b = hull.vertices[e1->getSourceVertex()];
                btVector3 c = hull.vertices[e2->getSourceVertex()];
                btVector3 n = (b - a).cross(c - a);
                if (n.length2() < 1e-20f) continue;
                n.normalize();
                planes.emplace_back(n.x(), n.y(), n.z(), -n.dot(a));
            }
            for (auto& p : pts) {
                float outmost = -1e30f;
                for (auto& pl : planes)
                    outmost = std::max(outmost, pl.x() * p.x() + pl.y() * p.y() + pl.z() * p.z() + pl.w());
                if (!planes.empty() && outmost < -eps) ++inside;
            }
        }
        if (inside)
            log::warning("MeshCollider on \"{}\": the mesh is not convex ({} points lie inside); using its convex hull",
                         name, inside);
        auto shape = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
        shape->recalcLocalAabb();
        shape->setMargin(kHullMargin);
        return shape;
    }

    bool sameGeometry(const ColliderSlot& s, const ShapeDesc& d, const Vec3& scale) const {
        if (!s.built || s.kind != d.kind || s.scale != scale) return false;
        auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        switch (d.kind) {
            case ShapeKind::Box:
                return same(s.size.x, d.size.x) && same(s.size.y, d.size.y) && same(s.size.z, d.size.z);
            case ShapeKind::Sphere:
                return same(s.radius, d.radius);
            case ShapeKind::Capsule:
                return same(s.radius, d.radius) && same(s.height, d.height) && s.direction == d.direction;
            case ShapeKind::ConvexMesh: {
                const std::vector<Vec3> none;
                const auto& p = d.points ? *d.points : none;
                return p.size() == s.points.size() &&
                       std::equal(p.begin(), p.end(), s.points.begin(), [&](const Vec3& a, const Vec3& b) {
                           return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
                       });
            }
        }
        return false;
    }

    void rebuildShape(ColliderSlot& s, const ShapeDesc& d, const Vec3& scale) {
        retire(std::move(s.shape));
        s.shape = buildShape(*s.collider, d, scale);
        if (s.shape) s.shape->setUserPointer(&s);
        s.built = true;
        s.kind = d.kind;
        s.scale = scale;
        s.size = d.size;
        s.radius = d.radius;
        s.height = d.height;
        s.direction = d.direction;
        if (d.kind == ShapeKind::ConvexMesh)
            s.points = d.points ? *d.points : std::vector<Vec3>{};
        else
            s.points.clear();
        if (s.body && !s.trigger) {
            s.body->rebuild = true;
        } else {
            removeObject(s);
            s.placeDirty = true;
        }
    }

    // ------------------------------------------------------------------ placement

    static btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

    // The collider's own pose: its object's placement with the centre offset.
    static btTransform colliderPose(const ColliderSlot& s) {
        const Transform& t = s.collider->transform();
        // A root shape without an offset sits at its object's own placement (the same numbers
        // the matrix gives), which spares building a matrix for every moved enemy every step.
        if (!t.parent() && s.center == Vec3(0)) return btTransform(bt(t.localRotation()), bt(t.localPosition()));
        return btTransform(bt(t.rotation()), bt(t.transformPoint(s.center)));
    }

    btTransform relativePose(const ColliderSlot& s) const {
        const Transform& ct = s.collider->transform();
        const Transform& bt_ = s.body->rb->transform();
        if (&ct == &bt_) return btTransform(btQuaternion::getIdentity(), bt(s.center * ct.lossyScale()));
        return poseOf(bt_).inverse() * colliderPose(s);
    }

    bool ensureObject(ColliderSlot& s) {
        if (!s.shape) {
            removeObject(s);
            return false;
        }
        if (!s.object) {
            s.object = std::make_unique<btCollisionObject>();
            s.object->setUserPointer(&s);
            s.object->setUserIndex(kTagCollider);
        }
        if (s.object->getCollisionShape() != s.shape.get()) {
            removeObject(s);
            s.object->setCollisionShape(s.shape.get());
        }
        int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (s.object->getCollisionFlags() != flags) {
            removeObject(s);
            s.object->setCollisionFlags(flags);
        }
        // Solid static shapes sleep (Bullet then skips static-static work); triggers stay awake
        // so they see static shapes too.
        s.object->forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        return true;
    }

    void placeObject(ColliderSlot& s, const btTransform& pose) {
        s.placeDirty = false;
        if (!ensureObject(s)) return;
        if (!finite(pose)) {
            log::warning("{} on \"{}\": its placement is not a number; left where it was", s.collider->type().name,
                         s.collider->gameObject().name());
            return;
        }
        s.object->setWorldTransform(pose);
        if (!s.objectInWorld) {
            if (s.trigger)
                dyn.addCollisionObject(s.object.get(), kGroupTrigger, kGroupAll);
            else
                dyn.addCollisionObject(s.object.get(), kGroupStatic, kGroupDynamic | kGroupTrigger);
            s.objectInWorld = true;
        } else {
            dyn.updateSingleAabb(s.object.get());
        }
    }

    static btTransform objectPose(const BodySlot& b) { return b.body->getWorldTransform() * b.comInv; }

    void placeFollower(ColliderSlot& s) {
        if (!s.body || !s.body->inWorld) return;
        placeObject(s, objectPose(*s.body) * s.rel);
    }

    BodySlot* findOwner(const Collider& c) const {
        if (bodyByObject.empty()) return nullptr;
        for (const Transform* t = &c.transform(); t; t = t->parent())
            if (auto it = bodyByObject.find(&t->gameObject()); it != bodyByObject.end()) return it->second;
        return nullptr;
    }

    static void insertSorted(std::vector<ColliderSlot*>& v, ColliderSlot* s) {
        v.insert(std::upper_bound(v.begin(), v.end(), s,
                                  [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; }),
                 s);
    }

    void rebind(ColliderSlot& s, BodySlot* owner) {
        detach(s);
        removeObject(s);
        s.body = owner;
        if (owner) {
            s.bodyRef = Ref<Rigidbody>(owner->rb);
            s.bodyObject = Ref<GameObject>(&owner->rb->gameObject());
            if (s.trigger) {
                insertSorted(owner->followers, &s);
            } else {
                insertSorted(owner->members, &s);
                owner->rebuild = true;
            }
        }
        s.needsRebind = false;
        s.placeDirty = true;
    }

    // ------------------------------------------------------------------ sync

    void syncCollider(ColliderSlot& s) {
        Collider& c = *s.collider;
        Transform& t = c.transform();
        const unsigned long long stamp = t.changeStamp();
        bool moved = stamp != s.stamp;

        int layer = c.gameObject().layer();
        if (layer < 0 || layer >= Layers::kMax) layer = 0;
        if (layer != s.layer) {
            if (s.layer >= 0) refreshPairs(s);
            s.layer = layer;
        }
        if (c.isTrigger() != s.trigger) {
            s.trigger = c.isTrigger();
            s.needsRebind = true;
        }
        if (!(s.material == c.material())) s.material = c.material();
        if (moved || s.needsRebind || ownersDirty) {
            BodySlot* owner = findOwner(c);
            if (owner != s.body || s.needsRebind) rebind(s, owner);
        }
        const ShapeDesc d = c.shape();
        if (!isFinite(d.center)) {
            if (!s.badCenter)
                log::warning("{} on \"{}\": center is not a number; kept the last usable one", c.type().name,
                             c.gameObject().name());
            s.badCenter = true;
        } else if (d.center != s.center) {
            s.badCenter = false;
            s.center = d.center;
            moved = true;
        }
        const Vec3 scale = (moved || !s.built) ? t.lossyScale() : s.scale;
        if (!sameGeometry(s, d, scale)) rebuildShape(s, d, scale);

        if (s.body) {
            if (moved || s.placeDirty) {
                btTransform rel = relativePose(s);
                if (!(rel == s.rel)) {
                    s.rel = rel;
                    if (s.trigger)
                        s.placeDirty = true;
                    else if (s.inCompound)
                        s.body->rebuild = true;  // new mass distribution
                }
            }
        } else if (moved || s.placeDirty) {
            placeObject(s, colliderPose(s));
        }
        s.stamp = stamp;
    }

    BodyRaw rawOf(const Rigidbody& rb) const {
        BodyRaw r;
        r.mass = rb.mass_;
        r.drag = rb.drag_;
        r.angularDrag = rb.angularDrag_;
        r.gravity = rb.useGravity_;
        r.kinematic = rb.isKinematic_;
        r.fp[0] = rb.freezePositionX_, r.fp[1] = rb.freezePositionY_, r.fp[2] = rb.freezePositionZ_;
        r.fr[0] = rb.freezeRotationX_, r.fr[1] = rb.freezeRotationY_, r.fr[2] = rb.freezeRotationZ_;
        return r;
    }

    // Mass spread over the solid shapes by the volume of their bounding boxes: the centre of
    // mass (in the object's frame) and the diagonal inertia about it.
    struct MassLayout {
        btVector3 center{0, 0, 0};
        btVector3 inertia{0, 0, 0};
    };

    MassLayout massLayout(const BodySlot& b, float mass) const {
        struct Part {
            const ColliderSlot* slot;
            float volume;
            btVector3 center;  // in the object's frame
        };
        std::vector<Part> parts;
        float total = 0;
        for (const ColliderSlot* m : b.members) {
            if (!m->inCompound) continue;
            btVector3 lo, hi;
            m->shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            float vol = std::max(e.x(), 0.f) * std::max(e.y(), 0.f) * std::max(e.z(), 0.f);
            parts.push_back({m, vol, m->rel * ((lo + hi) * 0.5f)});
            total += vol;
        }
        MassLayout out;
        if (parts.empty()) {
            out.inertia = btVector3(1, 1, 1) * (0.4f * mass);
            return out;
        }
        auto share = [&](const Part& p) {
            return total > 0 ? p.volume / total : 1.f / static_cast<float>(parts.size());
        };
        for (auto& p : parts) out.center += p.center * share(p);
        for (auto& p : parts) {
            float mi = mass * share(p);
            btVector3 li;
            p.slot->shape->calculateLocalInertia(mi, li);
            const btMatrix3x3& R = p.slot->rel.getBasis();
            const btVector3 c = p.slot->rel.getOrigin() - out.center;
            for (int k = 0; k < 3; ++k) {
                float v = 0;
                for (int j = 0; j < 3; ++j) v += R[k][j] * R[k][j] * li[j];
                out.inertia[k] += v + mi * (c.length2() - c[k] * c[k]);
            }
        }
        if (!finite(out.center) || !finite(out.inertia)) {
            out.center = btVector3(0, 0, 0);
            out.inertia = btVector3(1, 1, 1) * (0.4f * mass);
        }
        return out;
    }

    void rebuildBody(BodySlot& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.inWorld) {
            dyn.removeRigidBody(&body);
            b.inWorld = false;
        }
        const std::string& name = rb.gameObject().name();
        // Effective values (warned about once per change of the raw values).
        b.kinematic = rb.isKinematic_;
        float mass = rb.mass_;
        if (!b.kinematic && !(mass > 0 && std::isfinite(mass))) {
            log::warning("Rigidbody on \"{}\": mass {} must be a number above 0; using 1", name, mass);
            mass = 1;
        }
        b.mass = mass;
        auto dragOf = [&](float d, const char* what) {
            if (!(d >= 0) || !std::isfinite(d)) {
                log::warning("Rigidbody on \"{}\": {} {} must be a number of at least 0; using 0", name, what, d);
                return 0.f;
            }
            return d;
        };
        b.drag = dragOf(rb.drag_, "drag");
        b.angularDrag = dragOf(rb.angularDrag_, "angular drag");

        // The object's pose, kept through the rebuild (the centre of mass may move).
        const btTransform objPose = b.placed ? objectPose(b) : poseOf(rb.transform());
        const btVector3 oldCenter = body.getWorldTransform().getOrigin();
        int solid = 0;
        for (ColliderSlot* m : b.members) {
            m->inCompound = m->shape != nullptr;
            m->childIndex = -1;
            if (!m->shape) continue;
            m->rel = relativePose(*m);
            m->childIndex = solid++;
        }
        const MassLayout layout = massLayout(b, mass);
        b.com = btTransform(btQuaternion::getIdentity(), layout.center);
        b.comInv = b.com.inverse();
        auto compound = std::make_unique<btCompoundShape>(true, solid);
        for (ColliderSlot* m : b.members)
            if (m->inCompound) compound->addChildShape(b.comInv * m->rel, m->shape.get());
        const bool empty = solid == 0;
        body.setCollisionShape(empty ? static_cast<btCollisionShape*>(&emptyShape) : compound.get());
        b.compound = std::move(compound);

        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        if (b.kinematic)
            body.setMassProps(0, btVector3(0, 0, 0));
        else
            body.setMassProps(mass, layout.inertia);
        body.setLinearFactor(
            btVector3(rb.freezePositionX_ ? 0 : 1, rb.freezePositionY_ ? 0 : 1, rb.freezePositionZ_ ? 0 : 1));
        body.setAngularFactor(
            btVector3(rb.freezeRotationX_ ? 0 : 1, rb.freezeRotationY_ ? 0 : 1, rb.freezeRotationZ_ ? 0 : 1));
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(rb.useGravity_ && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
        body.setDamping(0, 0);
        body.forceActivationState(DISABLE_DEACTIVATION);
        const btTransform pose = objPose * b.com;
        if (!b.placed) {
            const Transform& t = rb.transform();
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : bt(rb.velocity_) * body.getLinearFactor());
            body.setAngularVelocity(b.kinematic ? btVector3(0, 0, 0)
                                                : bt(rb.angularVelocity_) * body.getAngularFactor());
            b.written = true;
            b.writtenPos = t.position();
            b.writtenRot = t.rotation();
            b.stamp = t.changeStamp();
            b.placed = true;
        } else if (!(pose == body.getWorldTransform())) {
            // The centre moved inside the object: same motion of the object, new centre speed.
            if (!b.kinematic)
                body.setLinearVelocity(body.getLinearVelocity() +
                                       body.getAngularVelocity().cross(pose.getOrigin() - oldCenter));
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
        }
        body.updateInertiaTensor();
        if (empty)
            dyn.addRigidBody(&body, kGroupDynamic, 0);
        else if (b.kinematic)
            dyn.addRigidBody(&body, kGroupKinematic, kGroupDynamic | kGroupTrigger);
        else
            dyn.addRigidBody(&body, kGroupDynamic, kGroupAll);
        b.inWorld = true;
        b.rebuild = false;
        for (ColliderSlot* f : b.followers) f->placeDirty = true;
    }

    void teleport(BodySlot& b) {
        const Transform& t = b.rb->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (!isFinite(p) || !isFinite(q)) {
            log::warning("Rigidbody on \"{}\": its transform is not a number; the body stays where it was",
                         b.rb->gameObject().name());
            return;
        }
        btTransform pose = btTransform(bt(q), bt(p)) * b.com;
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.body->updateInertiaTensor();
        if (b.inWorld) dyn.updateSingleAabb(b.body.get());
        b.written = true;
        b.writtenPos = p;
        b.writtenRot = q;
        for (ColliderSlot* f : b.followers) f->placeDirty = true;
    }

    void syncBody(BodySlot& b) {
        BodyRaw raw = rawOf(*b.rb);
        if (!b.hasRaw || !(raw == b.raw)) {
            b.raw = raw;
            b.hasRaw = true;
            b.rebuild = true;
        }
        if (b.rebuild) rebuildBody(b);
        const unsigned long long stamp = b.rb->transform().changeStamp();
        if (stamp != b.stamp) {
            teleport(b);
            b.stamp = stamp;
        }
    }

    // Takes over changes of transforms, shapes and bodies. Nothing to do when no transform
    // moved and no physics value was set; only moved objects are looked at when just
    // transforms moved (queries between steps); a step looks at everything, so values written
    // straight into the fields (scene data) count from the next step on.
    void sync(bool force) {
        const unsigned long long now = Transform::latestChangeStamp();
        if (!force && !dirty && now == syncedStamp) return;
        const bool full = force || dirty;
        dirty = false;
        for (auto& s : colliders)
            if (full || s->transform->changeStamp() != s->stamp) syncCollider(*s);
        ownersDirty = false;
        for (auto& b : bodies)
            if (full || b->rebuild || b->transform->changeStamp() != b->stamp) syncBody(*b);
        for (auto& s : colliders)
            if (s->body && s->trigger && s->placeDirty) placeFollower(*s);
        retired.clear();
        syncedStamp = Transform::latestChangeStamp();
    }

    // ------------------------------------------------------------------ step

    void applyPending(BodySlot& b, float dt) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            b.movedKinematic = rb.hasMovePosition_ || rb.hasMoveRotation_;
            if (b.movedKinematic) {
                btTransform pose = objectPose(b);
                if (rb.hasMovePosition_) pose.setOrigin(bt(rb.movePosition_));
                if (rb.hasMoveRotation_) pose.setRotation(bt(rb.moveRotation_));
                body.setWorldTransform(pose * b.com);  // Bullet sweeps it there and derives its velocity
            }
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            rb.clearPending();
            return;
        }
        b.movedKinematic = false;
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            btTransform pose = objectPose(b);
            if (rb.hasMovePosition_) pose.setOrigin(bt(rb.movePosition_));
            if (rb.hasMoveRotation_) pose.setRotation(bt(rb.moveRotation_));
            pose = pose * b.com;
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.updateInertiaTensor();
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        }
        const float invMass = 1.f / b.mass;
        btVector3 v = body.getLinearVelocity();
        btVector3 w = body.getAngularVelocity();
        btVector3 dv =
            bt(rb.force_ * (invMass * dt) + rb.acceleration_ * dt + rb.impulse_ * invMass + rb.velocityChange_);
        btVector3 dw = body.getInvInertiaTensorWorld() * bt(rb.torque_ * dt + rb.angularImpulse_) +
                       bt(rb.angularAcceleration_ * dt + rb.angularVelocityChange_);
        rb.clearPending();
        btVector3 nv = (v + dv) * body.getLinearFactor();
        btVector3 nw = (w + dw) * body.getAngularFactor();
        if (!finite(nv) || !finite(nw)) {
            log::warning("Rigidbody on \"{}\": forces made its velocity not a number; they were dropped",
                         rb.gameObject().name());
            nv = v;
            nw = w;
        }
        nv *= std::max(0.f, 1.f - b.drag * dt);
        nw *= std::max(0.f, 1.f - b.angularDrag * dt);
        const float maxW = rb.maxAngularVelocity_;
        if (nw.length2() > maxW * maxW) nw *= maxW / nw.length();
        body.setLinearVelocity(nv);
        body.setAngularVelocity(nw);
        b.preVelocity = nv;
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodySlot& b = *bp;
            if (!b.inWorld) continue;
            Rigidbody& rb = *b.rb;
            btRigidBody& body = *b.body;
            Transform& t = rb.transform();
            if (!finite(body.getWorldTransform()) || !finite(body.getLinearVelocity()) ||
                !finite(body.getAngularVelocity())) {
                log::warning(
                    "Rigidbody on \"{}\": the simulation made its state not a number; it was put back at its "
                    "last pose and stopped",
                    rb.gameObject().name());
                btTransform pose = btTransform(bt(b.writtenRot), bt(b.writtenPos)) * b.com;
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                body.clearForces();
                rb.velocity_ = rb.angularVelocity_ = Vec3(0);
                b.preVelocity = btVector3(0, 0, 0);
                continue;
            }
            if (!b.kinematic || b.movedKinematic) {
                const btTransform pose = objectPose(b);
                Vec3 p = toVec(pose.getOrigin());
                Quat q = glm::normalize(toQuat(pose.getRotation()));
                if (!b.written || p != b.writtenPos || q != b.writtenRot) {
                    t.setPositionAndRotation(p, q);
                    b.written = true;
                    b.writtenPos = p;
                    b.writtenRot = q;
                }
            }
            if (b.kinematic) b.preVelocity = body.getLinearVelocity();
            rb.velocity_ = toVec(body.getLinearVelocity());
            rb.angularVelocity_ = toVec(body.getAngularVelocity());
            b.stamp = t.changeStamp();
        }
        // A body inside another body's tree was moved again by its parent's write: put it back.
        for (int pass = 0; pass < 4; ++pass) {
            bool again = false;
            for (auto& bp : bodies) {
                BodySlot& b = *bp;
                if (!b.inWorld || !b.written) continue;
                Transform& t = b.rb->transform();
                if (t.changeStamp() == b.stamp) continue;
                t.setPositionAndRotation(b.writtenPos, b.writtenRot);
                b.stamp = t.changeStamp();
                again = true;
            }
            if (!again) break;
        }
        // Nothing else moved since the sync at the start of the step.
        for (auto& s : colliders) {
            if (!s->body) continue;
            s->stamp = s->collider->transform().changeStamp();
            if (s->trigger) placeFollower(*s);
        }
        syncedStamp = Transform::latestChangeStamp();
    }

    void step(float dt) {
        if (!(dt > 0) || !std::isfinite(dt)) return;
        if (stepping || dispatching || depth > 0) {
            log::warning("A physics step was asked for from inside a physics step or contact callback; skipped");
            return;
        }
        stepping = true;
        unloading = false;
        sync(true);
        for (auto& b : bodies)
            if (b->inWorld) applyPending(*b, dt);
        dyn.stepSimulation(dt, 0, dt);
        writeBack();
        stepping = false;
        readContacts();
        dispatch();
    }

    // ------------------------------------------------------------------ contacts

    static Vec3 velocityOf(const ColliderSlot& s) { return s.body ? toVec(s.body->preVelocity) : Vec3(0); }

    void readContacts() {
        found.clear();
        unsigned order = 0;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int np = m->getNumContacts();
            if (!np) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int j = 0; j < np; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderSlot* s0 = slotOf(o0, pt.m_index0);
                ColliderSlot* s1 = slotOf(o1, pt.m_index1);
                if (!s0 || !s1 || s0 == s1 || s0->removed || s1->removed) continue;
                if (s0->body && s0->body == s1->body) continue;
                const bool trig = s0->trigger || s1->trigger;
                if (pt.getDistance() > (trig ? 0.f : kContactOffset)) continue;
                if (!pairAllowed(*s0, *s1)) continue;
                const bool swap = s1->serial < s0->serial;
                Found f;
                f.sa = swap ? s1 : s0;
                f.sb = swap ? s0 : s1;
                f.a = f.sa->serial;
                f.b = f.sb->serial;
                f.order = order++;
                const btVector3 nB = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;  // from b towards a
                f.cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                f.cp.normal = toVec(nB);
                f.cp.separation = pt.getDistance();
                f.impulse = toVec(nB * pt.getAppliedImpulse());
                found.push_back(f);
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
            if (x.a != y.a) return x.a < y.a;
            if (x.b != y.b) return x.b < y.b;
            return x.order < y.order;
        });

        nextPairs.clear();
        nextContacts.clear();
        exits.clear();
        size_t i = 0, j = 0;
        auto less = [](unsigned long long a1, unsigned long long b1, unsigned long long a2, unsigned long long b2) {
            return a1 != a2 ? a1 < a2 : b1 < b2;
        };
        while (i < found.size() || j < pairs.size()) {
            if (j < pairs.size() && pairs[j].dead) {
                ++j;
                continue;
            }
            const bool haveNew = i < found.size();
            const bool haveOld = j < pairs.size();
            if (haveOld && (!haveNew || less(pairs[j].a, pairs[j].b, found[i].a, found[i].b))) {
                exits.push_back(pairs[j++]);
                continue;
            }
            PairState p;
            p.a = found[i].a;
            p.b = found[i].b;
            p.sa = found[i].sa;
            p.sb = found[i].sb;
            p.trigger = p.sa->trigger || p.sb->trigger;
            p.first = static_cast<int>(nextContacts.size());
            size_t k = i;
            for (; k < found.size() && found[k].a == p.a && found[k].b == p.b; ++k) {
                if (!p.trigger) nextContacts.push_back(found[k].cp);
                p.impulse += found[k].impulse;
            }
            p.count = static_cast<int>(nextContacts.size()) - p.first;
            p.relativeVelocity = velocityOf(*p.sb) - velocityOf(*p.sa);
            i = k;
            if (haveOld && pairs[j].a == p.a && pairs[j].b == p.b) {
                if (pairs[j].trigger == p.trigger) {
                    p.announcedA = pairs[j].announcedA;
                    p.announcedB = pairs[j].announcedB;
                } else {
                    exits.push_back(pairs[j]);  // trigger flag changed: the old kind of contact ends
                }
                ++j;
            }
            nextPairs.push_back(p);
        }
        pairs.swap(nextPairs);
        contacts.swap(nextContacts);
    }

    bool receives(const Component& c) const {
        if (!c.alive() || !c.enabled()) return false;
        const GameObject& go = c.gameObject();
        if (!go.alive() || !go.activeInHierarchy() || go.destroying()) return false;
        if (persistentOnly && go.scene() && !go.scene()->persistent) return false;
        return true;
    }

    template <typename T>
    T& scratch(std::vector<std::unique_ptr<T>>& v) {
        while (static_cast<int>(v.size()) <= depth) v.push_back(std::make_unique<T>());
        return *v[depth];
    }

    // One event to the components of the receiving side r (its object, and its body's object).
    void deliver(Event ev, PairState& p, bool sideA) {
        ColliderSlot* r = sideA ? p.sa : p.sb;
        ColliderSlot* o = sideA ? p.sb : p.sa;
        if (!r->collider || !o->collider) return;
        auto& receivers = scratch(receiverScratch);
        receivers.clear();
        GameObject* g1 = &r->collider->gameObject();
        GameObject* g2 = r->bodyObject.get();
        for (GameObject* g : {g1, g2 == g1 ? nullptr : g2}) {
            if (!g) continue;
            for (auto& c : g->components())
                if (c->alive()) receivers.emplace_back(c.get());
        }
        if (receivers.empty()) return;
        Collision* col = nullptr;
        if (!p.trigger) {
            col = &scratch(collisionScratch);
            col->collider = Ref<Collider>(o->collider);
            col->rigidbody = o->bodyRef;
            col->gameObject = o->bodyObject ? o->bodyObject : Ref<GameObject>(&o->collider->gameObject());
            col->thisCollider = Ref<Collider>(r->collider);
            col->contacts.clear();
            if (ev != Event::Exit) {
                for (int k = 0; k < p.count; ++k) {
                    ContactPoint cp = contacts[p.first + k];
                    if (!sideA) cp.normal = -cp.normal;
                    col->contacts.push_back(cp);
                }
            }
            col->relativeVelocity = sideA ? p.relativeVelocity : -p.relativeVelocity;
            col->impulse = ev == Event::Exit ? Vec3(0) : (sideA ? p.impulse : -p.impulse);
        }
        Collider& other = *o->collider;
        ++depth;
        for (size_t i = 0; i < receivers.size(); ++i) {
            Component* c = receivers[i].get();
            if (!c || !receives(*c)) continue;
            if (ev != Event::Exit && p.dead) break;
            if (p.trigger) {
                if (!other.alive()) break;
                switch (ev) {
                    case Event::Enter:
                        c->onTriggerEnter(other);
                        break;
                    case Event::Stay:
                        c->onTriggerStay(other);
                        break;
                    case Event::Exit:
                        c->onTriggerExit(other);
                        break;
                }
            } else {
                switch (ev) {
                    case Event::Enter:
                        c->onCollisionEnter(*col);
                        break;
                    case Event::Stay:
                        c->onCollisionStay(*col);
                        break;
                    case Event::Exit:
                        c->onCollisionExit(*col);
                        break;
                }
            }
        }
        --depth;
    }

    void deliverExit(PairState& p) {
        p.dead = true;
        if (p.announcedA) deliver(Event::Exit, p, true);
        if (p.announcedB) deliver(Event::Exit, p, false);
    }

    // A collider left the simulation: each contact it was part of ends now.
    void endContacts(ColliderSlot& s) {
        ++depth;
        for (auto* list : {&pairs, &exits})
            for (size_t i = 0; i < list->size(); ++i) {
                PairState& p = (*list)[i];
                if (p.dead || (p.sa != &s && p.sb != &s)) continue;
                deliverExit(p);
            }
        --depth;
    }

    void dispatch() {
        dispatching = true;
        for (size_t i = 0; i < exits.size(); ++i)
            if (!exits[i].dead) deliverExit(exits[i]);
        for (size_t i = 0; i < pairs.size(); ++i) {
            for (bool sideA : {true, false}) {
                PairState& p = pairs[i];
                if (p.dead) break;
                bool& announced = sideA ? p.announcedA : p.announcedB;
                Event ev = announced ? Event::Stay : Event::Enter;
                announced = true;
                deliver(ev, p, sideA);
            }
        }
        dispatching = false;
        exits.clear();
        tidy();
    }

    // ------------------------------------------------------------------ queries

    bool rayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to,
                 float& length) {
        if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance)) {
            log::warning("Ray cast with a position or direction that is not a number; nothing is hit");
            return false;
        }
        float len = glm::length(direction);
        if (len < 1e-12f || !(maxDistance > 0)) return false;
        length = std::min(maxDistance, kLongestRay);
        from = bt(origin);
        to = bt(origin + direction / len * length);
        return true;
    }

    void fill(RaycastHit& hit, const btVector3& from, const btVector3& to, float fraction, float length,
              ColliderSlot* s, btVector3 normal) const {
        hit.point = toVec(from.lerp(to, fraction));
        hit.normal = normal.length2() > 0 ? toVec(normal.normalized()) : Vec3(0);
        hit.distance = fraction * length;
        hit.collider = Ref<Collider>(s->collider);
        hit.rigidbody = s->bodyRef;
        hit.gameObject = s->bodyObject ? s->bodyObject : Ref<GameObject>(&s->collider->gameObject());
    }

    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, std::uint32_t mask,
                 QueryTriggers triggers) {
        hit = RaycastHit{};
        btVector3 from, to;
        float length;
        if (!rayEnds(origin, direction, maxDistance, from, to, length)) return false;
        sync(false);
        ClosestRay cb({mask, triggers == QueryTriggers::Collide});
        dyn.rayTest(from, to, cb);
        if (!cb.best) return false;
        fill(hit, from, to, cb.m_closestHitFraction, length, cb.best, cb.normal);
        return true;
    }

    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask,
                                       QueryTriggers triggers) {
        std::vector<RaycastHit> out;
        btVector3 from, to;
        float length;
        if (!rayEnds(origin, direction, maxDistance, from, to, length)) return out;
        sync(false);
        AllRay cb({mask, triggers == QueryTriggers::Collide});
        dyn.rayTest(from, to, cb);
        std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRay::Hit& a, const AllRay::Hit& b) {
            if (a.fraction != b.fraction) return a.fraction < b.fraction;
            return a.slot->serial < b.slot->serial;
        });
        out.resize(cb.hits.size());
        for (size_t i = 0; i < cb.hits.size(); ++i)
            fill(out[i], from, to, cb.hits[i].fraction, length, cb.hits[i].slot, cb.hits[i].normal);
        return out;
    }

    std::vector<Ref<Collider>> overlapSphere(const Vec3& center, float radius, std::uint32_t mask,
                                             QueryTriggers triggers) {
        std::vector<Ref<Collider>> out;
        if (!isFinite(center) || !std::isfinite(radius)) {
            log::warning("Sphere overlap with a centre or radius that is not a number; nothing is found");
            return out;
        }
        if (radius < 0) return out;
        sync(false);
        btSphereShape sphere(std::max(radius, kMinExtent));
        btCollisionObject query;
        query.setCollisionShape(&sphere);
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
        OverlapResult cb(&query, {mask, triggers == QueryTriggers::Collide});
        dyn.contactTest(&query, cb);
        std::sort(cb.found.begin(), cb.found.end(),
                  [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
        cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
        out.reserve(cb.found.size());
        for (ColliderSlot* s : cb.found) out.emplace_back(s->collider);
        return out;
    }

    // ------------------------------------------------------------------ settings

    void setGravity(const Vec3& g) {
        gravity = g;
        dyn.setGravity(bt(g));
        for (auto& b : bodies)
            if (b->placed) b->body->setGravity(b->rb->useGravity_ && !b->kinematic ? bt(g) : btVector3(0, 0, 0));
    }

    void setLayerPair(int a, int b, bool collide) {
        if (collide) {
            collides[a] |= 1u << b;
            collides[b] |= 1u << a;
        } else {
            collides[a] &= ~(1u << b);
            collides[b] &= ~(1u << a);
        }
    }
};

namespace {
bool pairAllowed(const ColliderSlot& a, const ColliderSlot& b) {
    if (a.removed || b.removed || !a.collider || !b.collider) return false;
    const int la = a.layer < 0 ? 0 : a.layer, lb = b.layer < 0 ? 0 : b.layer;
    if (!((a.impl->collides[la] >> lb) & 1u)) return false;
    return !a.collider->ignores(*b.collider);
}
}  // namespace

// ==================================================================================== PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(this, world)) {
    auto& reg = registryOfWorlds();
    std::erase_if(reg, [&](auto& e) { return e.first == &world; });
    reg.emplace_back(&world, this);
    // Components that were enabled before the physics existed.
    for (GameObject* go : world.objects()) {
        if (!go->alive() || !go->activeInHierarchy()) continue;
        for (auto& c : go->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->world_) addBody(*rb);
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->world_) addCollider(*col);
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    std::erase_if(registryOfWorlds(), [&](auto& e) { return e.second == this; });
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
void PhysicsWorld::syncTransforms() { impl_->sync(true); }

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

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::kMax || b < 0 || b >= Layers::kMax) {
        log::warning("Layer collision of layers {} and {}: a layer index is out of range 0..31", a, b);
        return;
    }
    impl_->setLayerPair(a, b, !ignore);
    impl_->refreshAllPairs();
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= Layers::kMax || b < 0 || b >= Layers::kMax) return false;
    return !((impl_->collides[a] >> b) & 1u);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!isFinite(g)) {
        log::warning("Gravity is not a number; kept ({}, {}, {})", impl_->gravity.x, impl_->gravity.y,
                     impl_->gravity.z);
        return;
    }
    impl_->setGravity(g);
}

bool PhysicsWorld::loadSettings(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json j;
    try {
        j = Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const std::exception& e) {
        error = file.string() + ": " + e.what();
        return false;
    }
    if (!applySettings(j, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool PhysicsWorld::applySettings(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected {\"gravity\": [x, y, z], \"noCollision\": [[\"LayerA\", \"LayerB\"], ...]}";
        return false;
    }
    Vec3 g = impl_->gravity;
    std::vector<std::pair<int, int>> apart;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        if (it.key() == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                error = "\"gravity\" must be a list of 3 numbers";
                return false;
            }
            g = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            if (!isFinite(g)) {
                error = "\"gravity\" must be finite";
                return false;
            }
        } else if (it.key() == "noCollision") {
            if (!v.is_array()) {
                error = "\"noCollision\" must be a list of layer name pairs";
                return false;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& p = v[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                    error = "\"noCollision\" item " + std::to_string(i) + ": expected [\"LayerA\", \"LayerB\"]";
                    return false;
                }
                auto a = Layers::index(p[0].get<std::string>());
                auto b = Layers::index(p[1].get<std::string>());
                if (!a || !b) {
                    error = "\"noCollision\" item " + std::to_string(i) + ": unknown layer \"" +
                            (a ? p[1] : p[0]).get<std::string>() + "\"";
                    return false;
                }
                apart.emplace_back(*a, *b);
            }
        } else {
            error = "unknown key \"" + it.key() + "\" (gravity, noCollision)";
            return false;
        }
    }
    setGravity(g);
    std::fill(std::begin(impl_->collides), std::end(impl_->collides), kAllLayers);
    for (auto [a, b] : apart) impl_->setLayerPair(a, b, false);
    impl_->refreshAllPairs();
    return true;
}

void PhysicsWorld::setSceneUnloading(bool unloading) { impl_->unloading = unloading; }

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld;
    return n;
}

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
void PhysicsWorld::markDirty() { impl_->dirty = true; }

void PhysicsWorld::refreshContacts(Collider& c) {
    if (c.slot_) impl_->refreshPairs(*c.slot_);
}

Vec3 PhysicsWorld::bodyVelocity(const Rigidbody& rb) const {
    return rb.slot_ && rb.slot_->placed ? toVec(rb.slot_->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::setBodyVelocity(Rigidbody& rb, const Vec3& v) {
    BodySlot* b = rb.slot_;
    if (!b || !b->placed || b->kinematic) return;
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
    impl_->sync(false);
    BodySlot* b = rb.slot_;
    if (!b || !b->placed) return rb.transform().position();
    return toVec(b->body->getWorldTransform().getOrigin());
}

float PhysicsWorld::distanceToBody(const Rigidbody& rb, const Vec3& point) const {
    impl_->sync(false);
    BodySlot* b = rb.slot_;
    if (!b || !b->inWorld || !b->compound || b->compound->getNumChildShapes() == 0)
        return glm::length(rb.transform().position() - point);
    btVector3 lo, hi;
    b->compound->getAabb(b->body->getWorldTransform(), lo, hi);
    btVector3 p = bt(point);
    btVector3 closest = p;
    closest.setMax(lo);
    closest.setMin(hi);
    return (p - closest).length();
}

// ==================================================================================== Physics

namespace {
PhysicsWorld* physicsOrWarn() {
    PhysicsWorld* p = PhysicsWorld::current();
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
    if (a.world_) a.world_->refreshContacts(a);
    if (b.world_) b.world_->refreshContacts(b);
}

bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) { return a.ignores(b); }

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (auto* p = physicsOrWarn()) p->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    auto* p = PhysicsWorld::current();
    return p && p->getIgnoreLayerCollision(a, b);
}

Vec3 Physics::gravity() {
    auto* p = PhysicsWorld::current();
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
    if (auto* p = physicsOrWarn()) p->setGravity(g);
}

void Physics::syncTransforms() {
    if (auto* p = PhysicsWorld::current()) p->syncTransforms();
}

}  // namespace kz
