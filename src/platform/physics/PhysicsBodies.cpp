// Bodies and shapes: colliders and bodies joining and leaving the simulation, the Bullet shapes
// built from the colliders' values, and each body's compound shape, mass and inertia.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <LinearMath/btConvexHullComputer.h>

namespace kz {

// Registration makes no Bullet object: it stores a slot with its back links and sets dirty, so
// shape, layer and body are settled at the next sync. The links are set before the slot is moved
// into the list, because s is empty afterwards.
void PhysicsWorld::Impl::addCollider(Collider& c) {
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
void PhysicsWorld::Impl::removeCollider(Collider& c, bool callbacks) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Cleared before the exit callbacks run, so a callback that removes the same collider again
    // finds no slot and returns at once.
    c.slot_ = nullptr;
    c.world_ = nullptr;
    // The exits below still go to its body's object.
    Ref<Rigidbody> bodyRef = s->bodyRef;
    Ref<GameObject> bodyObject = s->bodyObject;
    // detach clears both references in the slot, which is why they were copied before it and are
    // put back after it.
    detach(*s);
    s->bodyRef = bodyRef;
    s->bodyObject = bodyObject;
    removeObject(*s);
    s->object.reset();
    // The body's compound may still point at this shape until the body is rebuilt, so it is
    // retired instead of freed.
    retire(std::move(s->shape));
    s->removed = true;
    auto it = findBySerial(colliders, s->serial);
    // Contact pairs hold raw pointers to the slot, so it stays alive in deadSlots until tidy has
    // dropped the dead pairs.
    deadSlots.push_back(std::move(*it));
    colliders.erase(it);
    dirty = true;
    if (callbacks) {
        // A scene being unloaded ends its contacts silently, except towards kept objects.
        bool saved = persistentOnly;
        // An outer call may already have set persistentOnly, so this can raise the flag but not
        // lower it, and the saved value comes back after the exits.
        persistentOnly = persistentOnly || (unloading && s->collider->gameObject().destroying());
        endContacts(*s);
        persistentOnly = saved;
    } else {
        // The silent path marks the pairs dead so that no later exit is reported from them, and
        // drops the slot's pointer to a component that is about to be freed.
        for (auto* list : {&pairs, &exits})
            for (auto& p : *list)
                if (p.sa == s || p.sb == s) p.dead = true;
        s->collider = nullptr;
    }
    tidy();
}

void PhysicsWorld::Impl::addBody(Rigidbody& rb) {
    GameObject& go = rb.gameObject();
    // A game object has room for one body. The second component gets no slot here, so removeBody
    // returns early for it and leaves the first one's entry alone.
    if (bodyByObject.count(&go)) {
        log::warning("\"{}\" has two Rigidbody components; the second takes no part in physics", go.name());
        return;
    }
    auto b = std::make_unique<BodySlot>();
    b->rb = &rb;
    b->transform = &rb.transform();
    b->serial = rb.serial();
    // Mass, inertia and shape are placeholders; rebuildBody sets the real ones and is also what
    // puts the body into the Bullet world.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    // The user pointer leads from Bullet's object back to the slot, and the index tags that
    // pointer as a body slot.
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kTagBody);
    rb.slot_ = b.get();
    rb.world_ = self;
    bodyByObject[&go] = b.get();
    insertBySerial(bodies, std::move(b));
    // A new body can become the nearest one for colliders on its object or below, so ownership has
    // to be worked out again.
    ownersDirty = true;
    dirty = true;
}

void PhysicsWorld::Impl::removeBody(Rigidbody& rb) {
    BodySlot* b = rb.slot_;
    if (!b) return;
    // The velocities live in Bullet while the body exists. They are saved in the component before
    // the slot goes, and the first rebuildBody after a later addBody starts from them.
    rb.velocity_ = toVec(b->body->getLinearVelocity());
    rb.angularVelocity_ = toVec(b->body->getAngularVelocity());
    rb.slot_ = nullptr;
    rb.world_ = nullptr;
    if (b->inWorld) dyn.removeRigidBody(b->body.get());
    // Members are the solid shapes inside the compound and followers move with the body as objects
    // of their own. Both lists point back at this slot, so both are cut loose before it is freed,
    // and needsRebind asks for a new owner.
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
    // This frees the slot and its Bullet body, so b must not be used below. The body has already
    // left the Bullet world, which keeps raw pointers.
    bodies.erase(findBySerial(bodies, b->serial));
    ownersDirty = true;
    dirty = true;
}

// Keeps a replaced shape alive while a compound or collision object may still refer to it. The
// user pointer is cleared so that nothing can reach the collider's slot through the old shape.
// Null is accepted.
void PhysicsWorld::Impl::retire(std::unique_ptr<btCollisionShape> shape) {
    if (!shape) return;
    shape->setUserPointer(nullptr);
    retired.push_back(std::move(shape));
}

// The flag makes a repeated call harmless. The object itself stays with the slot and can be added
// again.
void PhysicsWorld::Impl::removeObject(ColliderSlot& s) {
    if (s.objectInWorld) {
        dyn.removeCollisionObject(s.object.get());
        s.objectInWorld = false;
    }
}

// Leaves its body (the body's compound is rebuilt at the next sync).
void PhysicsWorld::Impl::detach(ColliderSlot& s) {
    if (!s.body) return;
    auto& m = s.body->members;
    if (auto it = std::find(m.begin(), m.end(), &s); it != m.end()) {
        m.erase(it);
        // Set for members alone: a follower is not part of the compound, so its leaving changes
        // neither the shape nor the mass of the body.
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

// Does nothing while callbacks are going out or calls are nested, since a loop further up may
// still be using the pairs and slots; a later call does the work. Pairs go first because they
// point into deadSlots.
void PhysicsWorld::Impl::tidy() {
    if (dispatching || depth > 0) return;
    std::erase_if(pairs, [](const PairState& p) { return p.dead; });
    deadSlots.clear();
}

// Drops Bullet's cached contact data for the pairs of the object that carries this shape, so the
// next collision pass works them out afresh. A shape inside a compound has no object of its own,
// so the pairs of its whole body are refreshed.
void PhysicsWorld::Impl::refreshPairs(const ColliderSlot& s) {
    btCollisionObject* o = nullptr;
    if (s.objectInWorld)
        o = s.object.get();
    else if (s.body && s.body->inWorld)
        o = s.body->body.get();
    if (o && o->getBroadphaseHandle())
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
}

void PhysicsWorld::Impl::refreshAllPairs() {
    auto& objs = dyn.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i)
        if (objs[i]->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(objs[i]->getBroadphaseHandle(), &dispatcher);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::buildShape(const Collider& c, const ShapeDesc& d,
                                                                 const Vec3& scaleIn) {
    // A mirrored (negative) scale gives the same size as its positive value.
    const Vec3 s = glm::abs(scaleIn);
    const std::string& name = c.gameObject().name();
    // Keeps a size of zero from producing a degenerate Bullet shape: anything thinner than
    // kMinExtent is raised to it.
    auto ext = [](float v) { return std::max(std::abs(v), kMinExtent); };
    switch (d.kind) {
        case ShapeKind::Box: {
            Vec3 size = d.size;
            if (!isFinite(size)) {
                log::warning("BoxCollider on \"{}\": size is not a number; using 1 x 1 x 1", name);
                size = Vec3(1);
            }
            // Bullet takes half extents. Size (2, 1, 6) at scale (1, -2, 0.5) gives halves of (1,
            // 1, 1.5).
            Vec3 h = glm::abs(size) * s * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(ext(h.x), ext(h.y), ext(h.z)));
        }
        case ShapeKind::Sphere: {
            float r = d.radius;
            // A negative radius is used by its magnitude, so -2 becomes 2; NaN or infinity becomes
            // 0.5.
            if (!std::isfinite(r) || r < 0) {
                log::warning("SphereCollider on \"{}\": radius {} is not a number of at least 0; using {}", name, r,
                             std::isfinite(r) ? -r : 0.5f);
                r = std::isfinite(r) ? -r : 0.5f;
            }
            // The largest axis scale counts, as a sphere cannot be stretched: radius 0.5 at scale
            // (1, 3, 2) becomes 1.5.
            return std::make_unique<btSphereShape>(ext(r * std::max({s.x, s.y, s.z})));
        }
        case ShapeKind::Capsule: {
            float r = d.radius, h = d.height;
            if (!std::isfinite(r) || r < 0) {
                log::warning("CapsuleCollider on \"{}\": radius {} is not a number of at least 0; using 0.5", name, r);
                r = 0.5f;
            }
            if (!std::isfinite(h) || h < 0) {
                log::warning("CapsuleCollider on \"{}\": height {} is not a number of at least 0; using 2", name, h);
                h = 2.f;
            }
            int axis = d.direction;
            if (axis < 0 || axis > 2) {
                log::warning("CapsuleCollider on \"{}\": direction {} is not 0, 1 or 2; using 1 (Y)", name, axis);
                axis = 1;
            }
            // The length scales with the capsule's own axis and the radius with the larger of the
            // other two. For axis 2 (Z) the modulo picks 0 and 1.
            float sAxis = s[axis];
            float sSide = maxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float radius = ext(r * sSide);
            // Bullet wants the cylinder's length without the caps: height 2 and radius 0.5 leave
            // 1. If the caps alone exceed the height, as with height 0.5 and radius 0.5, the
            // cylinder is 0 and the result is a sphere of diameter 1.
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

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::boxHull(btVector3 lo, btVector3 hi) {
    btVector3 mid = (lo + hi) * 0.5f;
    btVector3 half = (hi - lo) * 0.5f;
    // A direction in which the points have no spread still gets a thickness, so a flat mesh
    // becomes a thin slab.
    half.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
    auto hull = std::make_unique<btConvexHullShape>();
    // The three low bits of i choose the sign per axis: i = 5 is +x, -y, +z. Passing false puts
    // off the bounds update, which is done once after the loop.
    for (int i = 0; i < 8; ++i)
        hull->addPoint(
            mid + btVector3(i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(), i & 4 ? half.z() : -half.z()),
            false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    return hull;
}

// Returns null when no finite point is left; rebuildBody then leaves the shape out of the
// compound. All other failures end in the bounding box of the usable points.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::buildHull(const std::string& name, const std::vector<Vec3>& in,
                                                                const Vec3& s) {
    std::vector<btVector3> pts;
    pts.reserve(in.size());
    size_t bad = 0;
    // The scale is baked into the points, so the tolerances and tests below work on the final
    // size.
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
    // The tolerance grows with the mesh but not below size 1: a diagonal of 50 gives 0.005, one of
    // 0.2 gives 0.0001.
    const float eps = 1e-4f * std::max(1.f, extent);
    // Four points spanning the largest volume we can find quickly; none means flat.
    bool flat = pts.size() < 4;
    if (!flat) {
        // p1 is the point farthest from p0, and p2 the one farthest from the line through both, as
        // the cross product's length is that distance times the axis length.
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
        // Dividing both sides by the axis length, the second test asks whether p2 is less than eps
        // off the line. Coinciding points give a zero axis and are caught by the first test,
        // before anything is normalized.
        if (axis.length() < eps || n.length() < eps * axis.length()) {
            flat = true;
        } else {
            n.normalize();
            float far = 0;
            // One point at least eps away from the plane of p0, p1 and p2 is enough to span a
            // volume.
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
    // The stride is a whole btVector3, which holds a fourth float after x, y and z. The zeros ask
    // for no shrinking, and a negative result means failure.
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
            // The first three corners of a face can be nearly in line; their normal would be
            // noise, so the face is skipped.
            if (n.length2() < 1e-20f) continue;
            n.normalize();
            planes.emplace_back(n.x(), n.y(), n.z(), -n.dot(a));
        }
        for (auto& p : pts) {
            // Holds the largest signed distance to the face planes. A point counts as inside when
            // it lies more than eps behind all of them, so points on the surface, at about 0, do
            // not count. Without planes the start value would pass the test, hence the empty
            // check.
            float outmost = -1e30f;
            for (auto& pl : planes)
                outmost = std::max(outmost, pl.x() * p.x() + pl.y() * p.y() + pl.z() * p.z() + pl.w());
            if (!planes.empty() && outmost < -eps) ++inside;
        }
    }
    if (inside)
        log::warning("MeshCollider on \"{}\": the mesh is not convex ({} points lie inside); using its convex hull",
                     name, inside);
    // The shape gets the hull's corners alone; the count of inside points affects nothing but the
    // warning.
    auto shape = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
    shape->recalcLocalAabb();
    shape->setMargin(kHullMargin);
    return shape;
}

// Tells whether the built shape still fits the wanted values, so unchanged shapes need no rebuild.
// The centre is not compared because buildShape does not use it.
bool PhysicsWorld::Impl::sameGeometry(const ColliderSlot& s, const ShapeDesc& d, const Vec3& scale) const {
    if (!s.built || s.kind != d.kind || s.scale != scale) return false;
    // NaN differs from itself, so a plain comparison would rebuild a shape with a bad value, and
    // repeat its warning, each time it is checked.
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

void PhysicsWorld::Impl::rebuildShape(ColliderSlot& s, const ShapeDesc& d, const Vec3& scale) {
    retire(std::move(s.shape));
    s.shape = buildShape(*s.collider, d, scale);
    if (s.shape) s.shape->setUserPointer(&s);
    // Set even if buildShape returned null, so a mesh without usable points is not tried again
    // until its values change. The values stored below are the raw ones, not the corrected ones,
    // because sameGeometry compares them with the raw description.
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
    // A solid shape on a body is a child of its compound, so the body must be rebuilt. A trigger
    // or static shape has its own collision object, which leaves the world and is marked to be
    // placed again.
    if (s.body && !s.trigger) {
        s.body->rebuild = true;
    } else {
        removeObject(s);
        s.placeDirty = true;
    }
}

// Copies the values unchecked; rebuildBody replaces unusable ones.
BodyRaw PhysicsWorld::Impl::rawOf(const Rigidbody& rb) const {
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

// Splits the mass among the shapes by the volume of their bounding boxes and combines their
// centres and inertias in the object's frame. It relies on inCompound and rel, so rebuildBody must
// set those first.
PhysicsWorld::Impl::MassLayout PhysicsWorld::Impl::massLayout(const BodySlot& b, float mass) const {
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
        // Without shapes the body gets the inertia of a solid sphere of radius 1, 2/5 of the mass,
        // so it can still turn.
        out.inertia = btVector3(1, 1, 1) * (0.4f * mass);
        return out;
    }
    // Volumes 8 and 2 with mass 5 give parts of 4 and 1. If all volumes are zero the mass is split
    // evenly, which avoids dividing by zero.
    auto share = [&](const Part& p) { return total > 0 ? p.volume / total : 1.f / static_cast<float>(parts.size()); };
    for (auto& p : parts) out.center += p.center * share(p);
    for (auto& p : parts) {
        float mi = mass * share(p);
        btVector3 li;
        p.slot->shape->calculateLocalInertia(mi, li);
        const btMatrix3x3& R = p.slot->rel.getBasis();
        const btVector3 c = p.slot->rel.getOrigin() - out.center;
        for (int k = 0; k < 3; ++k) {
            float v = 0;
            // The diagonal of the part's inertia turned into the object's axes. The other terms
            // are dropped, since Bullet takes one value per body axis.
            for (int j = 0; j < 3; ++j) v += R[k][j] * R[k][j] * li[j];
            // Parallel axis rule: mass times squared distance from axis k. A part of mass 2 at c =
            // (3, 0, 0) adds 0, 18 and 18.
            out.inertia[k] += v + mi * (c.length2() - c[k] * c[k]);
        }
    }
    if (!finite(out.center) || !finite(out.inertia)) {
        out.center = btVector3(0, 0, 0);
        out.inertia = btVector3(1, 1, 1) * (0.4f * mass);
    }
    return out;
}

void PhysicsWorld::Impl::rebuildBody(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // The body leaves the world while shape, mass and flags change and is added again at the end
    // with the collision group that fits them.
    if (b.inWorld) {
        dyn.removeRigidBody(&body);
        b.inWorld = false;
    }
    const std::string& name = rb.gameObject().name();
    // Effective values (warned about once per change of the raw values).
    b.kinematic = rb.isKinematic_;
    float mass = rb.mass_;
    // Written as a negated comparison so that NaN is caught too. A kinematic body's mass is not
    // checked, because Bullet is given 0 for it.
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
    // Read before the pose changes, for the velocity correction further down.
    const btVector3 oldCenter = body.getWorldTransform().getOrigin();
    int solid = 0;
    // childIndex counts the shapes in the order in which the loop below adds them to the compound,
    // so both loops must walk the members alike and skip the same ones.
    for (ColliderSlot* m : b.members) {
        m->inCompound = m->shape != nullptr;
        m->childIndex = -1;
        if (!m->shape) continue;
        m->rel = relativePose(*m);
        m->childIndex = solid++;
    }
    const MassLayout layout = massLayout(b, mass);
    // Bullet puts a body's origin at its centre of mass. With the centre at (0, 1, 0) and the
    // object at height 5, the body sits at 6 and its children are shifted down by 1.
    b.com = btTransform(btQuaternion::getIdentity(), layout.center);
    b.comInv = b.com.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, solid);
    for (ColliderSlot* m : b.members)
        if (m->inCompound) compound->addChildShape(b.comInv * m->rel, m->shape.get());
    const bool empty = solid == 0;
    body.setCollisionShape(empty ? static_cast<btCollisionShape*>(&emptyShape) : compound.get());
    // The body already uses the new shape here, so the old compound can be freed by this
    // assignment.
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
    // Without this flag addRigidBody would overwrite the body's gravity with the world's and undo
    // useGravity. setGravity must come after setMassProps, because Bullet stores the force, mass
    // times acceleration.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity_ && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
    body.setDamping(0, 0);
    body.forceActivationState(DISABLE_DEACTIVATION);
    const btTransform pose = objPose * b.com;
    // On the first build the pose comes from the transform and the velocities from the component,
    // with frozen axes set to zero. The transform's pose and stamp are noted as the state the body
    // agrees with.
    if (!b.placed) {
        const Transform& t = rb.transform();
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : bt(rb.velocity_) * body.getLinearFactor());
        body.setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : bt(rb.angularVelocity_) * body.getAngularFactor());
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
        // Moved along with the world transform, so that Bullet does not interpolate from the old
        // centre.
        body.setInterpolationWorldTransform(pose);
    }
    // The world-space inertia depends on both the new mass values and the new rotation, so it is
    // updated after both.
    body.updateInertiaTensor();
    // A body without shapes is added with mask 0: it still moves but touches nothing. A kinematic
    // body is paired with the dynamic and trigger groups alone.
    if (empty)
        dyn.addRigidBody(&body, kGroupDynamic, 0);
    else if (b.kinematic)
        dyn.addRigidBody(&body, kGroupKinematic, kGroupDynamic | kGroupTrigger);
    else
        dyn.addRigidBody(&body, kGroupDynamic, kGroupAll);
    b.inWorld = true;
    b.rebuild = false;
    // Followers have their own collision objects, so they are marked to be placed again after the
    // body was rebuilt.
    for (ColliderSlot* f : b.followers) f->placeDirty = true;
}

}  // namespace kz
