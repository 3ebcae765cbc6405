#pragma once
// Collision shapes. A shape belongs to the nearest Rigidbody on its own object or up the tree
// of parents and moves with it; a shape with no body anywhere above is static (it follows its
// transform when game code moves it, from the next physics step or query on).
//
// The shape is the component's own object scaled by that object's world scale. The enabled
// flag is the component's (setEnabled): a disabled shape takes no part in anything. Triggers
// report overlaps (onTriggerEnter/Stay/Exit) and push nothing; solid shapes report
// onCollisionEnter/Stay/Exit when at least one side is a dynamic (non-kinematic) body.
//
// Contact callbacks go to every enabled component of the shape's object and, for a shape on a
// child object, of its body's object too; they never reach a component of a destroyed or
// inactive object. A shape disabled, deactivated or destroyed while it touches something ends
// that contact at once: the other side (and its own object, if it is still active) get the
// exit right then, once. Unlike the engine the game was written for, disabled components get
// no contact callbacks, like every other callback of this engine.
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicMaterial.h"

#include <vector>

namespace kz {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderSlot;
}

struct ContactPoint {
    Vec3 point{0};         // world position, midway between the two surfaces
    Vec3 normal{0};        // unit, from the other collider towards this one
    float separation = 0;  // gap between the surfaces; negative while they overlap
};

// What a collision callback receives, seen from the receiving side.
struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<Rigidbody> rigidbody;            // its body; none when the other collider is static
    Ref<GameObject> gameObject;          // the other body's object, or the other collider's if it has no body
    Ref<Collider> thisCollider;          // the receiving side's own collider of this contact
    std::vector<ContactPoint> contacts;  // this step's contact points; empty on exit
    // The other side's linear velocity minus this side's, both taken before the step (so a
    // landing reports its impact speed, not the rest after it). Exit: the last value seen.
    Vec3 relativeVelocity{0};
    Vec3 impulse{0};  // impulse the solver applied to this side in the step (N s)

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh };

// The geometry a shape component asks for, in its own object's space (before scale).
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Vec3 size{1};                               // box: full edge lengths
    float radius = 0.5f;                        // sphere, capsule
    float height = 2.f;                         // capsule: full length including both caps
    int direction = 1;                          // capsule axis: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vec3>* points = nullptr;  // convex mesh
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& material);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);

    // The body this shape moves with (nearest enabled Rigidbody on an active object at or
    // above this object), or null for a static shape.
    Rigidbody* attachedRigidbody() const;

    virtual ShapeDesc shape() const = 0;

    // Creation order of colliders; contact callbacks go out in this order.
    unsigned long long serial() const { return serial_; }
    bool ignores(const Collider& other) const;

    void onEnable() override;
    void onDisable() override;

protected:
    Collider();
    // Tells the physics that a shape value changed (applied at the next step or query).
    void changed();
    static bool checkFinite(const Vec3& v, const char* what, const Collider& c);

    // The fields every shape shares, first in each shape's field list.
    template <typename T>
    static void reflectCollider(TypeBuilder<T>& t) {
        t.field("isTrigger", &Collider::isTrigger_)
            .field("material", &Collider::material_)
            .field("center", &Collider::center_);
    }

    bool isTrigger_ = false;
    PhysicMaterial material_;
    Vec3 center_{0};

private:
    friend class PhysicsWorld;
    friend class Physics;
    unsigned long long serial_;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderSlot* slot_ = nullptr;
    std::vector<unsigned long long> ignored_;  // serials of colliders this one never touches
};

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);
    ShapeDesc shape() const override;

    static void reflect(TypeBuilder<BoxCollider>& t) {
        reflectCollider(t);
        t.field("size", &BoxCollider::size_).afterFieldWrites([](BoxCollider& c) { c.changed(); });
    }

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    ShapeDesc shape() const override;

    static void reflect(TypeBuilder<SphereCollider>& t) {
        reflectCollider(t);
        t.field("radius", &SphereCollider::radius_).afterFieldWrites([](SphereCollider& c) { c.changed(); });
    }

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int axis);  // 0 = X, 1 = Y, 2 = Z
    ShapeDesc shape() const override;

    static void reflect(TypeBuilder<CapsuleCollider>& t) {
        reflectCollider(t);
        t.field("radius", &CapsuleCollider::radius_)
            .field("height", &CapsuleCollider::height_)
            .field("direction", &CapsuleCollider::direction_)
            .afterFieldWrites([](CapsuleCollider& c) { c.changed(); });
    }

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

// A convex shape around a list of points (the convex hull of the points). Mesh assets will
// fill the points later; for now scene data lists them. Fewer than four usable points or
// points that span no volume fall back to their bounding box with a warning.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& points() const { return points_; }
    void setPoints(std::vector<Vec3> points);
    ShapeDesc shape() const override;

    static void reflect(TypeBuilder<MeshCollider>& t) {
        reflectCollider(t);
        t.field("points", &MeshCollider::points_).afterFieldWrites([](MeshCollider& c) { c.changed(); });
    }

private:
    std::vector<Vec3> points_;
};

}  // namespace kz
