// Placement and sync: moved transforms and changed values taken over into Bullet (every step,
// and before a query when something moved), then the step itself — pending forces, Bullet's
// step, and the poses written back into the transforms.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace kz {

void detail::SimulationWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (o->getUserIndex() == kTagCollider) continue;  // placed (and its box updated) by the sync
        if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
}

// The collider's own pose: its object's placement with the centre offset.
btTransform PhysicsWorld::Impl::colliderPose(const ColliderSlot& s) {
    const Transform& t = *s.transform;
    // A root shape without an offset sits at its object's own placement (the same numbers
    // the matrix gives), which spares building a matrix for every moved enemy every step.
    if (!t.parent() && s.center == Vec3(0)) return btTransform(bt(t.localRotation()), bt(t.localPosition()));
    return btTransform(bt(t.rotation()), bt(t.transformPoint(s.center)));
}

btTransform PhysicsWorld::Impl::relativePose(const ColliderSlot& s) const {
    const Transform& ct = s.collider->transform();
    const Transform& bt_ = s.body->rb->transform();
    if (&ct == &bt_) return btTransform(btQuaternion::getIdentity(), bt(s.center * ct.lossyScale()));
    return poseOf(bt_).inverse() * colliderPose(s);
}

bool PhysicsWorld::Impl::ensureObject(ColliderSlot& s) {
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

void PhysicsWorld::Impl::placeObject(ColliderSlot& s, const btTransform& pose) {
    s.placeDirty = false;
    s.placedRotation = Quat(0, 0, 0, 0);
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

// The activation state ensureObject gives an object, kept up without a call into Bullet.
static void keepActivation(ColliderSlot& s) {
    const int state = s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
    if (s.object->getActivationState() != state) s.object->forceActivationState(state);
}

void PhysicsWorld::Impl::moveObject(ColliderSlot& s, const btTransform& pose) {
    if (!s.objectInWorld || s.placeDirty || s.object->getCollisionShape() != s.shape.get() || !finite(pose)) {
        placeObject(s, pose);  // the whole way, with its checks and warnings
        return;
    }
    keepActivation(s);
    s.object->setWorldTransform(pose);
    dyn.updateSingleAabb(s.object.get());
}

void PhysicsWorld::Impl::moveRootObject(ColliderSlot& s, const Vec3& position, const Quat& rotation) {
    if (!s.objectInWorld || s.placeDirty || s.object->getCollisionShape() != s.shape.get()) {
        placeObject(s, btTransform(bt(rotation), bt(position)));
        return;
    }
    // A transform holds finite values only, so the pose needs no check. Most moves leave the
    // rotation alone (enemies flying straight): then the basis stays as it is.
    btTransform pose;
    if (rotation == s.placedRotation) {
        pose = btTransform(s.object->getWorldTransform().getBasis(), bt(position));
    } else {
        pose = btTransform(bt(rotation), bt(position));
        s.placedRotation = rotation;
    }
    keepActivation(s);
    s.object->setWorldTransform(pose);
    dyn.updateSingleAabb(s.object.get());
}

void PhysicsWorld::Impl::placeFollower(ColliderSlot& s) {
    if (!s.body || !s.body->inWorld) return;
    placeObject(s, objectPose(*s.body) * s.rel);
}

BodySlot* PhysicsWorld::Impl::findOwner(const Collider& c) const {
    if (bodyByObject.empty()) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (auto it = bodyByObject.find(&t->gameObject()); it != bodyByObject.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::Impl::insertSorted(std::vector<ColliderSlot*>& v, ColliderSlot* s) {
    v.insert(std::upper_bound(v.begin(), v.end(), s,
                              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; }),
             s);
}

void PhysicsWorld::Impl::rebind(ColliderSlot& s, BodySlot* owner) {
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

void PhysicsWorld::Impl::syncCollider(ColliderSlot& s) {
    Collider& c = *s.collider;
    Transform& t = c.transform();
    const unsigned long long stamp = t.changeStamp();
    bool moved = stamp != s.stamp;

    const int layer = layerOf(c);
    if (layer != s.layer) {
        if (s.layer >= 0) refreshPairs(s);
        s.layer = layer;
    }
    if (c.isTrigger() != s.trigger) {
        s.trigger = c.isTrigger();
        s.needsRebind = true;
    }
    if (!(s.material == c.material())) s.material = c.material();
    // The body above a shape changes only when bodies come or go or objects change parents.
    if (s.needsRebind || ownersDirty || Transform::hierarchyStamp() != syncedHierarchy) {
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

void PhysicsWorld::Impl::teleport(BodySlot& b) {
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

void PhysicsWorld::Impl::syncBody(BodySlot& b) {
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

// Takes over changes of transforms, shapes and bodies. Values set on shapes and bodies (their
// setters, and scene data, animations or scripts writing their fields) mark the world dirty,
// and then everything is looked at; otherwise only moved transforms are, and at a step also
// the layers (which change without telling the physics). Nothing to do for a query when no
// transform moved.
void PhysicsWorld::Impl::sync(SyncScope scope) {
    const unsigned long long now = Transform::latestChangeStamp();
    const bool everything =
        scope == SyncScope::Everything || dirty || ownersDirty || Transform::hierarchyStamp() != syncedHierarchy;
    // Layers are looked at when one changed anywhere since the last step.
    const bool layers = scope == SyncScope::Step && GameObject::layerStamp() != syncedLayers;
    if (scope == SyncScope::Step) syncedLayers = GameObject::layerStamp();
    if (!everything && !layers && now == syncedStamp) return;
    dirty = false;
    for (auto& sp : colliders) {
        ColliderSlot& s = *sp;
        if (everything || s.needsRebind || (layers && layerOf(*s.collider) != s.layer))
            syncCollider(s);
        else if (s.transform->changeStamp() != s.stamp)
            followMove(s);
    }
    ownersDirty = false;
    syncedHierarchy = Transform::hierarchyStamp();
    for (auto& b : bodies)
        if (everything || b->rebuild || b->transform->changeStamp() != b->stamp) syncBody(*b);
    for (auto& b : bodies)
        for (ColliderSlot* f : b->followers)
            if (f->placeDirty) placeFollower(*f);
    retired.clear();
    syncedStamp = Transform::latestChangeStamp();
}

void PhysicsWorld::Impl::followMove(ColliderSlot& s) {
    Transform& t = *s.transform;
    if (!s.built || t.lossyScale() != s.scale) {
        syncCollider(s);  // a new scale: the shape is made anew
        return;
    }
    if (s.body) {
        const btTransform rel = relativePose(s);
        if (!(rel == s.rel)) {
            s.rel = rel;
            if (s.trigger)
                s.placeDirty = true;
            else if (s.inCompound)
                s.body->rebuild = true;  // new mass distribution
        }
    } else if (!t.parent() && s.center == Vec3(0)) {
        moveRootObject(s, t.localPosition(), t.localRotation());
    } else {
        moveObject(s, colliderPose(s));
    }
    s.stamp = t.changeStamp();
}

void PhysicsWorld::Impl::applyPending(BodySlot& b, float dt) {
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
    btVector3 dv = bt(rb.force_ * (invMass * dt) + rb.acceleration_ * dt + rb.impulse_ * invMass + rb.velocityChange_);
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

void PhysicsWorld::Impl::writeBack() {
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
    // Nothing else moved since the sync at the start of the step: the shapes on bodies moved
    // with them (the triggers among them are put where their body is now).
    for (auto& b : bodies) {
        for (ColliderSlot* s : b->members) s->stamp = s->transform->changeStamp();
        for (ColliderSlot* s : b->followers) {
            s->stamp = s->transform->changeStamp();
            placeFollower(*s);
        }
    }
    syncedStamp = Transform::latestChangeStamp();
}

void PhysicsWorld::Impl::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (stepping || dispatching || depth > 0) {
        log::warning("A physics step was asked for from inside a physics step or contact callback; skipped");
        return;
    }
    stepping = true;
    unloading = false;
    sync(SyncScope::Step);
    for (auto& b : bodies)
        if (b->inWorld) applyPending(*b, dt);
    dyn.stepSimulation(dt, 0, dt);
    writeBack();
    stepping = false;
    readContacts();
    dispatch();
}

}  // namespace kz
