// Contacts and callbacks: which pairs Bullet may look at, the contact points read after a
// step, and the trigger and collision enter/stay/exit callbacks sent out from them.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace kz {

namespace {

// Bullet calls these for every pair of child shapes inside compounds, each step.
bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
    if (!a || !b) return true;  // a query shape
    return pairAllowed(*a, *b);
}

// Bullet calls this only for objects that carry its custom material callback flag. It puts the
// combine modes of the two materials in place of Bullet's own mix of friction and restitution.
bool contactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                          const btCollisionObjectWrapper* w1, int, int) {
    // For a compound, the wrapper holds the child shape that touched, so the slot and its material
    // belong to that single collider and not to the whole body.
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

}  // namespace

namespace detail {

// These hooks are Bullet globals, shared by all worlds in the process, so the callbacks keep no
// world of their own and reach everything through the slots. Compound against compound runs
// through a separate algorithm with its own hook, hence two assignments of the same function.
void installContactCallbacks() {
    gCompoundChildShapePairCallback = childPairCallback;
    gCompoundCompoundChildShapePairCallback = childPairCallback;
    gContactAddedCallback = contactAddedCallback;
}

// A collider object leads to the body it belongs to, which is null for a collider without one.
// Objects with neither tag also give null.
BodySlot* ownerBodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagBody) return static_cast<BodySlot*>(o->getUserPointer());
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderSlot*>(o->getUserPointer())->body;
    return nullptr;
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    BodySlot* b0 = ownerBodyOf(o0);
    // Without the null test, two colliders that both lack a body would compare equal (null and
    // null) and be kept apart as if they were one body.
    return !b0 || b0 != ownerBodyOf(o1);  // a body's own shapes never meet
}

// The child index matters only for a body's compound. A collider object has one slot, so the index
// is ignored there and -1 is fine, while for a body -1 gives null.
ColliderSlot* slotOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    // The index counts children of the compound, so it means nothing while the body carries some
    // other shape.
    if (!b->compound || o->getCollisionShape() != b->compound.get()) return nullptr;
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderSlot*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

bool pairAllowed(const ColliderSlot& a, const ColliderSlot& b) {
    if (a.removed || b.removed || !a.collider || !b.collider) return false;
    // A negative layer counts as layer 0, which also keeps the array index and the shift from
    // going negative.
    const int la = a.layer < 0 ? 0 : a.layer, lb = b.layer < 0 ? 0 : b.layer;
    // Row la holds one bit per layer: for layers 3 and 5 this reads bit 5 of collides[3]. One row
    // is enough because setLayerPair writes both directions.
    if (!((a.impl->collides[la] >> lb) & 1u)) return false;
    return !a.collider->ignores(*b.collider);
}

}  // namespace detail

// Turns Bullet's manifolds into the sorted pair list and works out which old pairs ended. No
// callback runs here; dispatch sends them afterwards from pairs and exits.
void PhysicsWorld::Impl::readContacts() {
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
            // Bullet also keeps points whose shapes are still slightly apart. Solid pairs count as
            // touching up to kContactOffset, triggers only from distance 0 down.
            if (pt.getDistance() > (trig ? 0.f : kContactOffset)) continue;
            // Manifolds persist between steps, so points may remain for a pair that the layer or
            // ignore rules now forbid.
            if (!pairAllowed(*s0, *s1)) continue;
            // The lower serial becomes side a, so a pair has the same key whichever way round
            // Bullet reports it. Serials 9 and 4 give a = 4, b = 9 and a flipped normal.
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
            // The applied impulse is a size along the normal, so this vector is the push on side
            // a; deliver negates it for side b.
            f.impulse = toVec(nB * pt.getAppliedImpulse());
            found.push_back(f);
        }
    }
    // The merge below needs the points of a pair side by side and in the same key order as pairs.
    // std::sort is not stable, so order as the last key keeps the points in the order they were
    // read.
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
    // Walks two lists sorted by (a, b). With old pairs (1,2) and (1,5) and new points for (1,5)
    // and (3,4), pair (1,2) goes to exits, (1,5) carries on and (3,4) starts fresh.
    while (i < found.size() || j < pairs.size()) {
        // deliverExit has already ended this pair. Skipping it avoids a second exit, and if the
        // two touch again the pair starts over with an enter.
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
        // first and count mark a range in nextContacts. Trigger pairs store no points, so their
        // count is 0.
        p.first = static_cast<int>(nextContacts.size());
        size_t k = i;
        for (; k < found.size() && found[k].a == p.a && found[k].b == p.b; ++k) {
            if (!p.trigger) nextContacts.push_back(found[k].cp);
            p.impulse += found[k].impulse;
        }
        p.count = static_cast<int>(nextContacts.size()) - p.first;
        // Velocity of b as seen from a; deliver flips the sign for side b.
        p.relativeVelocity = velocityOf(*p.sb) - velocityOf(*p.sa);
        i = k;
        if (haveOld && pairs[j].a == p.a && pairs[j].b == p.b) {
            // Carrying the flags over is what makes dispatch send a stay instead of another enter.
            // When the trigger flag changed they remain false, so the new kind of contact begins
            // with an enter.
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
    // Both lists must change together, since first in a pair is an index into contacts.
    pairs.swap(nextPairs);
    contacts.swap(nextContacts);
}

// Asked again before every callback, because an earlier one may have disabled or destroyed the
// component or its object. With persistentOnly set, an object in a scene that is not persistent
// gets nothing, while one without a scene still does.
bool PhysicsWorld::Impl::receives(const Component& c) const {
    if (!c.alive() || !c.enabled()) return false;
    const GameObject& go = c.gameObject();
    if (!go.alive() || !go.activeInHierarchy() || go.destroying()) return false;
    if (persistentOnly && go.scene() && !go.scene()->persistent) return false;
    return true;
}

// One event to the components of the receiving side r (its object, and its body's object).
void PhysicsWorld::Impl::deliver(Event ev, PairState& p, bool sideA) {
    ColliderSlot* r = sideA ? p.sa : p.sb;
    ColliderSlot* o = sideA ? p.sb : p.sa;
    if (!r->collider || !o->collider) return;
    auto& receivers = scratch(receiverScratch);
    receivers.clear();
    GameObject* g1 = &r->collider->gameObject();
    GameObject* g2 = r->bodyObject.get();
    // When the collider sits on the body's own object, that object is listed once, or its
    // components would hear each event twice.
    for (GameObject* g : {g1, g2 == g1 ? nullptr : g2}) {
        if (!g) continue;
        // The components are gathered before the first callback runs, so a callback that adds or
        // removes components does not disturb the loop that calls them.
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
        // An exit carries no points and no impulse. Pairs that readContacts moved to exits still
        // hold ranges into the previous contact list, which has been swapped out by then.
        if (ev != Event::Exit) {
            for (int k = 0; k < p.count; ++k) {
                ContactPoint cp = contacts[p.first + k];
                // The stored normal points from b towards a; the flip makes it point towards the
                // receiver on side b too.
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
        // A callback can end this very contact. The remaining receivers must then not get an enter
        // or stay after the exit. Exits run with dead already set, hence the test of ev.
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

void PhysicsWorld::Impl::deliverExit(PairState& p) {
    // Set before the callbacks, so that a nested endContacts passes over this pair and it cannot
    // exit twice. Below, a side hears the exit only if it was told of the contact before.
    p.dead = true;
    if (p.announcedA) deliver(Event::Exit, p, true);
    if (p.announcedB) deliver(Event::Exit, p, false);
}

// A collider left the simulation: each contact it was part of ends now.
void PhysicsWorld::Impl::endContacts(ColliderSlot& s) {
    ++depth;
    // exits is searched as well, since a pair may still be waiting there for its exit when one of
    // its colliders leaves.
    for (auto* list : {&pairs, &exits})
        for (size_t i = 0; i < list->size(); ++i) {
            PairState& p = (*list)[i];
            if (p.dead || (p.sa != &s && p.sb != &s)) continue;
            deliverExit(p);
        }
    --depth;
}

void PhysicsWorld::Impl::dispatch() {
    dispatching = true;
    // Exits go first, so a pair whose trigger flag changed ends its old kind of contact before the
    // new kind enters.
    for (size_t i = 0; i < exits.size(); ++i)
        if (!exits[i].dead) deliverExit(exits[i]);
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (bool sideA : {true, false}) {
            PairState& p = pairs[i];
            // The callbacks of side a may have ended the pair before side b had its turn.
            if (p.dead) break;
            bool& announced = sideA ? p.announcedA : p.announcedB;
            Event ev = announced ? Event::Stay : Event::Enter;
            // Must be set before deliver. If the enter on side a ends the contact, a is already
            // marked and gets its exit, while b, not yet marked, hears nothing.
            announced = true;
            deliver(ev, p, sideA);
        }
    }
    dispatching = false;
    exits.clear();
    tidy();
}

}  // namespace kz
