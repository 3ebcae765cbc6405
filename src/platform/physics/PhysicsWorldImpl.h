#pragma once
// The inside of PhysicsWorld: the Bullet objects and the bookkeeping that ties them to the
// game's colliders and bodies. Private to platform/physics (its .cpp files only): the public
// headers never show a Bullet type.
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
//
// The work is split by what it does:
//   PhysicsBodies.cpp    registration, shapes, building bodies (mass, compound)
//   PhysicsSync.cpp      placement, taking over moved transforms, the step and the write-back
//   PhysicsContacts.cpp  pair filters, reading contacts, trigger and collision callbacks
//   PhysicsQueries.cpp   ray casts and overlaps
//   PhysicsLayers.cpp    the layer matrix, gravity and the settings file
//   PhysicsWorld.cpp     the public PhysicsWorld and Physics front
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kz {

class Component;

namespace detail {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool finite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return finite(t.getOrigin()) && finite(m[0]) && finite(m[1]) && finite(m[2]);
}

// Broadphase groups. Solid static shapes and kinematic bodies only meet dynamic bodies and
// triggers; triggers meet everything (also static shapes and other triggers).
inline constexpr int kGroupDynamic = 1, kGroupKinematic = 2, kGroupStatic = 4, kGroupTrigger = 8;
inline constexpr int kGroupAll = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTrigger;

// btCollisionObject::getUserIndex() tells what the user pointer is.
inline constexpr int kTagBody = 1;      // BodySlot
inline constexpr int kTagCollider = 2;  // ColliderSlot (static shape or trigger)

// Solid shapes closer than this count as touching (the usual contact offset); triggers report
// only real overlap.
inline constexpr float kContactOffset = 0.01f;
// Shapes never get thinner than this (a scale of 0 is used to hide things).
inline constexpr float kMinExtent = 1e-4f;
// "Unlimited" rays end here.
inline constexpr float kLongestRay = 1e6f;
inline constexpr float kHullMargin = 0.01f;

enum class Event { Enter, Stay, Exit };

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
    // The rotation the own object's basis was last built from (none: zero), so a shape that
    // only moved keeps its basis.
    Quat placedRotation{0, 0, 0, 0};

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

// The body a Bullet object belongs to (a body's own object, or a collider riding on one).
BodySlot* ownerBodyOf(const btCollisionObject* o);
// The collider of a ray hit or contact: the object's own, or a compound child's.
ColliderSlot* slotOf(const btCollisionObject* o, int childIndex);
// A collider's layer (its object's), out-of-range values read as 0.
inline int layerOf(const Collider& c) {
    const int layer = c.gameObject().layer();
    return layer < 0 || layer >= Layers::kMax ? 0 : layer;
}
// Whether the layer matrix and the ignored pairs let two colliders meet.
bool pairAllowed(const ColliderSlot& a, const ColliderSlot& b);

// Broadphase pairs: the filter groups, and never two shapes of the same body.
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Installs Bullet's global callbacks for compound child pairs and contact materials.
void installContactCallbacks();

// Bullet's world with one change: the bounding boxes of the collider objects (static shapes
// and triggers) are brought up to date by the sync when they move, so a step works out only
// the bodies' (Bullet would redo every awake object's each step, and triggers stay awake).
class SimulationWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

}  // namespace detail

// Everything above is used unqualified by the physics sources, which alone include this header.
using namespace detail;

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
    SimulationWorld dyn;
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
    unsigned long long syncedHierarchy = ~0ull;  // Transform::hierarchyStamp() at the last sync
    unsigned long long syncedStamp = ~0ull;
    unsigned long long syncedLayers = ~0ull;     // GameObject::layerStamp() at the last step's sync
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
        installContactCallbacks();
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

    // ------------------------------------------------------------------ bodies and shapes (PhysicsBodies.cpp)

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
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool callbacks);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void retire(std::unique_ptr<btCollisionShape> shape);
    void removeObject(ColliderSlot& s);
    void detach(ColliderSlot& s);
    void tidy();
    void refreshPairs(const ColliderSlot& s);
    void refreshAllPairs();
    static float maxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }
    std::unique_ptr<btCollisionShape> buildShape(const Collider& c, const ShapeDesc& d, const Vec3& scaleIn);
    static std::unique_ptr<btCollisionShape> boxHull(btVector3 lo, btVector3 hi);
    std::unique_ptr<btCollisionShape> buildHull(const std::string& name, const std::vector<Vec3>& in, const Vec3& s);
    bool sameGeometry(const ColliderSlot& s, const ShapeDesc& d, const Vec3& scale) const;
    void rebuildShape(ColliderSlot& s, const ShapeDesc& d, const Vec3& scale);
    // Mass spread over the solid shapes by the volume of their bounding boxes: the centre of
    // mass (in the object's frame) and the diagonal inertia about it.
    struct MassLayout {
        btVector3 center{0, 0, 0};
        btVector3 inertia{0, 0, 0};
    };
    BodyRaw rawOf(const Rigidbody& rb) const;
    MassLayout massLayout(const BodySlot& b, float mass) const;
    void rebuildBody(BodySlot& b);

    // ------------------------------------------------------------------ placement, sync and step (PhysicsSync.cpp)

    static btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }
    static btTransform colliderPose(const ColliderSlot& s);
    btTransform relativePose(const ColliderSlot& s) const;
    bool ensureObject(ColliderSlot& s);
    void placeObject(ColliderSlot& s, const btTransform& pose);
    // A placed object's new pose when nothing else about it changed.
    void moveObject(ColliderSlot& s, const btTransform& pose);
    // The same for a root shape at its object's own placement.
    void moveRootObject(ColliderSlot& s, const Vec3& position, const Quat& rotation);
    static btTransform objectPose(const BodySlot& b) { return b.body->getWorldTransform() * b.comInv; }
    void placeFollower(ColliderSlot& s);
    BodySlot* findOwner(const Collider& c) const;
    static void insertSorted(std::vector<ColliderSlot*>& v, ColliderSlot* s);
    void rebind(ColliderSlot& s, BodySlot* owner);
    void syncCollider(ColliderSlot& s);
    void teleport(BodySlot& b);
    void syncBody(BodySlot& b);
    // How much a sync takes over: transforms moved since the last sync (before a query), those
    // and layers (a step), or every value of every shape and body (after values were set, or
    // when asked for).
    enum class SyncScope { Moved, Step, Everything };
    void sync(SyncScope scope);
    // A shape whose transform moved and nothing else: its new pose (and a new shape if its
    // scale changed).
    void followMove(ColliderSlot& s);
    void applyPending(BodySlot& b, float dt);
    void writeBack();
    void step(float dt);

    // ------------------------------------------------------------------ contacts and callbacks (PhysicsContacts.cpp)

    static Vec3 velocityOf(const ColliderSlot& s) { return s.body ? toVec(s.body->preVelocity) : Vec3(0); }
    void readContacts();
    bool receives(const Component& c) const;
    template <typename T>
    T& scratch(std::vector<std::unique_ptr<T>>& v) {
        while (static_cast<int>(v.size()) <= depth) v.push_back(std::make_unique<T>());
        return *v[depth];
    }
    void deliver(Event ev, PairState& p, bool sideA);
    void deliverExit(PairState& p);
    void endContacts(ColliderSlot& s);
    void dispatch();

    // ------------------------------------------------------------------ queries (PhysicsQueries.cpp)

    bool rayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to,
                 float& length);
    void fill(RaycastHit& hit, const btVector3& from, const btVector3& to, float fraction, float length,
              ColliderSlot* s, btVector3 normal) const;
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, std::uint32_t mask,
                 QueryTriggers triggers);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask,
                                       QueryTriggers triggers);
    std::vector<Ref<Collider>> overlapSphere(const Vec3& center, float radius, std::uint32_t mask,
                                             QueryTriggers triggers);

    // ------------------------------------------------------------------ layers and gravity (PhysicsLayers.cpp)

    void setGravity(const Vec3& g);
    void setLayerPair(int a, int b, bool collide);
};

}  // namespace kz
