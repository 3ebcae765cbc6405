/*
 * Holds the settings of the collision shapes and hands them to the physics world as ShapeDesc
 * values. A collider joins the world when enabled and leaves it when disabled or destroyed; while
 * it belongs to one, setters that accept a change mark that world dirty. Unusable numbers are
 * refused with a warning and the old value stays. The second half deals with surface materials:
 * how two of them combine, and how one is read from and written to JSON.
 */
#include "platform/physics/Collider.h"

#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
// Counts up and is never reset, so a serial is not used again during the run.
unsigned long long nextColliderSerial = 1;
}

Collider::Collider() : serial_(nextColliderSerial++) {}

Collider::~Collider() {
    // The world must drop its reference here, or it would keep a pointer to a destroyed collider.
    if (world_) world_->forgetCollider(*this);
}

void Collider::onEnable() {
    // Already registered: adding it again would enter it twice. When no physics world is found,
    // the collider stays unregistered and changed() does nothing.
    if (world_) return;
    if (auto* pw = PhysicsWorld::of(gameObject().world())) pw->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::changed() {
    if (world_) world_->markDirty();
}

bool Collider::checkFinite(const Vec3& v, const char* what, const Collider& c) {
    if (isFinite(v)) return true;
    log::warning("{} on \"{}\": {} is not a number; kept the old value", c.type().name, c.gameObject().name(), what);
    return false;
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again must not mark the world dirty for nothing.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    changed();
}

void Collider::setMaterial(const PhysicMaterial& material) {
    // Both numbers are tested before anything is stored, so a material is taken whole or not at
    // all.
    if (!std::isfinite(material.friction) || !std::isfinite(material.bounciness)) {
        log::warning("{} on \"{}\": material values are not numbers; kept the old material", type().name,
                     gameObject().name());
        return;
    }
    material_ = material;
    changed();
}

void Collider::setCenter(const Vec3& center) {
    if (!checkFinite(center, "center", *this)) return;
    center_ = center;
    changed();
}

// Looks on the collider's own object first, then up through the parents, and returns the nearest
// body that is active and enabled; a disabled one is passed over and the search goes on above it.
// Nothing is cached, so the answer follows reparenting and enabling. Null means no such body
// exists up to the root.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        for (auto& c : go.components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

bool Collider::ignores(const Collider& other) const {
    // Compares serials rather than addresses, so a new collider placed in freed memory is not
    // taken for an ignored one. Only this collider's own list is read; the other's may differ.
    return std::find(ignored_.begin(), ignored_.end(), other.serial_) != ignored_.end();
}

// ---------------------------------------------------------------- shapes

void BoxCollider::setSize(const Vec3& size) {
    if (!checkFinite(size, "size", *this)) return;
    size_ = size;
    changed();
}

ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.center = center_;
    d.size = size_;
    return d;
}

void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        log::warning("SphereCollider on \"{}\": radius is not a number; kept {}", gameObject().name(), radius_);
        return;
    }
    radius_ = radius;
    changed();
}

ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}

void CapsuleCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        log::warning("CapsuleCollider on \"{}\": radius is not a number; kept {}", gameObject().name(), radius_);
        return;
    }
    radius_ = radius;
    changed();
}

void CapsuleCollider::setHeight(float height) {
    if (!std::isfinite(height)) {
        log::warning("CapsuleCollider on \"{}\": height is not a number; kept {}", gameObject().name(), height_);
        return;
    }
    height_ = height;
    changed();
}

void CapsuleCollider::setDirection(int axis) {
    // The axis is an index, so a value outside 0..2 is refused rather than clamped to a
    // neighbouring axis.
    if (axis < 0 || axis > 2) {
        log::warning("CapsuleCollider on \"{}\": direction {} is not 0 (X), 1 (Y) or 2 (Z); kept {}",
                     gameObject().name(), axis, direction_);
        return;
    }
    direction_ = axis;
    changed();
}

ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}

void MeshCollider::setPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    changed();
}

ShapeDesc MeshCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::ConvexMesh;
    d.center = center_;
    // The description borrows the point list instead of copying it: it must not outlive this
    // collider, and a later setPoints changes what it refers to.
    d.points = &points_;
    return d;
}

// ---------------------------------------------------------------- materials

float PhysicMaterial::combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
    // When the two modes differ, the one with the higher enum value wins, so the order of the
    // enumerators is part of the rule and the result does not depend on which material comes
    // first. For 0.2 and 0.6, Average gives 0.4, Multiply 0.12, Minimum 0.2 and Maximum 0.6.
    switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        default:
            return (a + b) * 0.5f;
    }
}

std::string_view toString(PhysicMaterialCombine c) {
    switch (c) {
        case PhysicMaterialCombine::Minimum:
            return "Minimum";
        case PhysicMaterialCombine::Multiply:
            return "Multiply";
        case PhysicMaterialCombine::Maximum:
            return "Maximum";
        default:
            return "Average";
    }
}

namespace {
// Accepts a mode by its exact, case-sensitive name or as an integer from 0 to 3. On failure it
// fills e and leaves out unchanged. An integer such as 5 falls through to the general error at the
// end.
bool combineFromJson(const Json& j, PhysicMaterialCombine& out, std::string& e) {
    static const PhysicMaterialCombine all[] = {PhysicMaterialCombine::Average, PhysicMaterialCombine::Minimum,
                                                PhysicMaterialCombine::Multiply, PhysicMaterialCombine::Maximum};
    if (j.is_string()) {
        for (auto c : all)
            if (toString(c) == j.get<std::string>()) return out = c, true;
        e = "unknown combine mode \"" + j.get<std::string>() + "\" (Average, Minimum, Multiply or Maximum)";
        return false;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The range test must come before the cast, which would otherwise produce a value with no
        // enumerator.
        if (v >= 0 && v <= 3) return out = static_cast<PhysicMaterialCombine>(v), true;
    }
    e = "expected a combine mode \"Average\", \"Minimum\", \"Multiply\" or \"Maximum\"";
    return false;
}
}  // namespace

KZ_FIELD_TYPE_FROM_TRAITS(PhysicMaterial)

bool FieldTraits<PhysicMaterial>::fromJson(PhysicMaterial& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_null()) {
        v = PhysicMaterial{};
        return true;
    }
    if (!j.is_object()) return fieldio::fail(e, "a physic material {\"friction\": .., \"bounciness\": ..}", j);
    // Read into a fresh material and copied to v only after the last key has passed, so a failed
    // load leaves v untouched. Keys left out get the defaults, not the values v had before.
    PhysicMaterial m;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "name") {
            if (!x.is_string()) return e = "material name: " + std::string("expected a string"), false;
            m.name = x.get<std::string>();
        } else if (k == "friction" || k == "bounciness") {
            if (!x.is_number()) return e = "material " + k + ": expected a number", false;
            float f = x.get<float>();
            if (f < 0) return e = "material " + k + ": must not be negative", false;
            (k == "friction" ? m.friction : m.bounciness) = f;
        } else if (k == "frictionCombine" || k == "bounceCombine") {
            // The inner call puts its reason in e, and the next line prefixes the key, so the
            // message tells which of the two modes was wrong.
            if (!combineFromJson(x, k == "frictionCombine" ? m.frictionCombine : m.bounceCombine, e))
                return e = "material " + k + ": " + e, false;
        } else {
            // An unknown key is an error, so a misspelt one is reported instead of silently
            // leaving a default in place.
            e = "unknown material key \"" + k + "\" (name, friction, bounciness, frictionCombine, bounceCombine)";
            return false;
        }
    }
    v = m;
    return true;
}

Json FieldTraits<PhysicMaterial>::toJson(const PhysicMaterial& v) {
    Json j = Json::object();
    // An empty name is left out, and reading the result back gives an empty name again if that is
    // the default. The other four keys are written even at their default values, with modes as
    // names that combineFromJson accepts.
    if (!v.name.empty()) j["name"] = v.name;
    j["friction"] = v.friction;
    j["bounciness"] = v.bounciness;
    j["frictionCombine"] = std::string(toString(v.frictionCombine));
    j["bounceCombine"] = std::string(toString(v.bounceCombine));
    return j;
}

// The four concrete shapes are registered; Collider, the base they share, is not.
KZ_REGISTER_COMPONENT(BoxCollider);
KZ_REGISTER_COMPONENT(SphereCollider);
KZ_REGISTER_COMPONENT(CapsuleCollider);
KZ_REGISTER_COMPONENT(MeshCollider);

}  // namespace kz
