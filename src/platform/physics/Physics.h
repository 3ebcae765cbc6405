#pragma once
// Rigid-body physics on Bullet 3 (no Bullet type appears in these headers).
//
//   PhysicsWorld  the simulation of one World: bodies, shapes, contacts, queries.
//   Physics       the same queries and settings for the running engine's world (static).
//
// Steps run inside the engine's fixed steps (PhysicsSystem::physicsStep, after every
// eachPhysicsStep callback): transforms moved by game code are taken over, pending forces are
// applied, the simulation advances by the step length, poses are written back to the
// transforms, then trigger and collision callbacks go out in creation order of the colliders.
//
// Queries see the world as the transforms are now: a query first takes over any transform
// moved since the last step (bodies are teleported, static shapes moved).
//
// Layers: a collider uses its own object's layer. Which layers collide is the matrix loaded
// from content/physics.json (default: all collide). Query masks are bit masks of layers
// (Layers::mask({"Shootable"})).
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kz {

class World;
class GameObject;
class Transform;

// Whether a query hits trigger shapes. Triggers ARE hit by default: the game aims its lock ray
// at enemies whose only shape is a trigger.
enum class QueryTriggers { Collide, Ignore };

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer except slot 2, "Ignore Raycast" (the default of ray casts, as in the engine the
// game was written for).
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};      // surface normal at the point, unit
    float distance = 0;  // from the ray's origin
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;    // the body the collider belongs to, if any
    Ref<GameObject> gameObject;  // the body's object if there is a body, else the collider's
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The simulation of a world, if one exists; current(): of the running engine's world.
    static PhysicsWorld* of(const World& world);
    static PhysicsWorld* current();
    World& world() const;

    // One fixed step of dt seconds (dt <= 0 or not finite: nothing happens).
    void step(float dt);
    // Takes over moved transforms and changed shape values now (queries do it themselves).
    void syncTransforms();

    // Rays: a ray that starts inside a shape does not hit that shape. Unlimited length means
    // kUnlimitedDistance (internally a million units).
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kUnlimitedDistance,
                 std::uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every shape along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kUnlimitedDistance,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching or inside the sphere, in creation order.
    std::vector<Ref<Collider>> overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                             QueryTriggers triggers = QueryTriggers::Collide);

    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;
    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // content/physics.json: {"gravity": [x, y, z], "noCollision": [["LayerA", "LayerB"], ...]}.
    // A missing file keeps the defaults; a bad one changes nothing and says why.
    bool loadSettings(const std::filesystem::path& file, std::string& error);
    bool applySettings(const Json& settings, std::string& error);

    // While a scene unloads (until the next step or frame end), contacts ended by the
    // destruction of its objects call back only components of kept (persistent) objects.
    void setSceneUnloading(bool unloading);

    // For tests: what takes part in the simulation now.
    int bodyCount() const;
    int colliderCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Physics;
    // Called by the components.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);  // ends its contacts (exit callbacks) now
    void forgetCollider(Collider& c);  // no callbacks: the collider is being freed
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void markDirty();
    void refreshContacts(Collider& c);  // an ignore rule of c changed
    Vec3 bodyVelocity(const Rigidbody& rb) const;
    void setBodyVelocity(Rigidbody& rb, const Vec3& v);
    Vec3 bodyAngularVelocity(const Rigidbody& rb) const;
    void setBodyAngularVelocity(Rigidbody& rb, const Vec3& w);
    // Distance from a point to the bounding box of the body's shapes (0 inside).
    float distanceToBody(const Rigidbody& rb, const Vec3& point) const;
    Vec3 bodyCenterOfMass(const Rigidbody& rb) const;

    std::unique_ptr<Impl> impl_;
};

// The running engine's physics (Engine::current()). Without a PhysicsSystem queries hit
// nothing (a warning says so once).
class Physics {
public:
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kUnlimitedDistance, std::uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kUnlimitedDistance,
                        std::uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kUnlimitedDistance,
                                              std::uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<Ref<Collider>> overlapSphere(const Vec3& center, float radius,
                                                    std::uint32_t layerMask = kAllLayers,
                                                    QueryTriggers triggers = QueryTriggers::Collide);
    // The two colliders pass through each other (true) or touch again (false). Kept until one
    // of them is destroyed; works whether or not they are active now.
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool getIgnoreCollision(const Collider& a, const Collider& b);
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    static void syncTransforms();
};

}  // namespace kz
