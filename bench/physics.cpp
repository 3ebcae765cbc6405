// Physics step cost: 500 dynamic spheres bouncing in a closed box and 200 static trigger boxes
// that game code moves through them every step, 1,000 steps of 0.02 s. The engine side is
// PhysicsSystem::physicsStep (transform sync, forces, the simulation, pose write-back, contact
// bookkeeping and the trigger and collision callbacks); the baseline is a bare Bullet world
// with the same bodies, walls and filter groups, stepped the same way, with the poses read back
// and the touching pairs counted from the manifolds. Both run in this process, interleaved.
#include "Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// Both scenes loop up to this count, and the start grid in Layout must hold it: its z index is i /
// 64, so the last sphere, 499, lands at x 3, y 6, z 7, which is the point (-3, 15, 21). From i =
// 576 on, z would reach 9 and the start (33) would lie outside the box.
constexpr int kSpheres = 500;
constexpr int kMovers = 200;
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;
constexpr float kHalf = 30.f;     // the box the spheres fly in: -30..30 on each axis
constexpr float kRadius = 0.5f;
constexpr float kMoverSize = 3.f;

// Contacts seen by the engine's callbacks.
struct Counts {
    long long triggerEnter = 0, triggerStay = 0, triggerExit = 0, collisionEnter = 0, collisionStay = 0;
};
// Runs on from the engine scene's very first step, so main takes a snapshot after the warm-up and
// reports only the difference.
Counts counts;

// Spheres and movers carry this component and walls do not, so a sphere against a wall can add to
// the totals only from the sphere's side, while two spheres can each add one. That is why these
// totals are not directly comparable with BareScene's count of touching pairs.
struct Counter : kz::Component {
    void onTriggerEnter(kz::Collider&) override { ++counts.triggerEnter; }
    void onTriggerStay(kz::Collider&) override { ++counts.triggerStay; }
    void onTriggerExit(kz::Collider&) override { ++counts.triggerExit; }
    void onCollisionEnter(const kz::Collision&) override { ++counts.collisionEnter; }
    void onCollisionStay(const kz::Collision&) override { ++counts.collisionStay; }
};

// The scene both sides build: sphere starts and speeds, mover paths, walls.
struct Layout {
    std::vector<btVector3> spherePos, sphereVel;
    std::vector<btVector3> moverBase, moverAxis;
    std::vector<float> moverPhase;
    // Walls: centre and half extents.
    std::vector<std::pair<btVector3, btVector3>> walls;

    // One Layout is built and shared by reference by every scene. The order in which the arguments
    // below draw from the generator is up to the compiler, but since the draws happen only once,
    // all scenes still get the same numbers.
    Layout() {
        std::mt19937 rng(7);
        // At up to 4 units/s per axis a sphere starts out covering at most 0.08 units per axis in
        // a step of 0.02 s, well under its radius of 0.5, so it does not jump through a wall.
        std::uniform_real_distribution<float> speed(-4, 4), unit(0, 1);
        // A grid of 8 x 8 x 8 places 6 apart: no two spheres start touching.
        for (int i = 0; i < kSpheres; ++i) {
            const int x = i % 8, y = (i / 8) % 8, z = i / 64;
            spherePos.emplace_back(-21.f + 6.f * x, -21.f + 6.f * y, -21.f + 6.f * z);
            sphereVel.emplace_back(speed(rng), speed(rng), speed(rng));
        }
        for (int i = 0; i < kMovers; ++i) {
            // Bases lie within 25 of the centre and the swing adds up to 20, so a mover can reach
            // 45 on its axis and pass through the walls at 30. It is a trigger, so nothing stops
            // it.
            moverBase.emplace_back((unit(rng) - 0.5f) * 50, (unit(rng) - 0.5f) * 50, (unit(rng) - 0.5f) * 50);
            const int a = i % 3;
            moverAxis.emplace_back(a == 0 ? 1.f : 0.f, a == 1 ? 1.f : 0.f, a == 2 ? 1.f : 0.f);
            moverPhase.push_back(unit(rng) * 6.283f);
        }
        const float t = 1;  // wall half thickness
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.f, 1.f}) {
                // Each wall reaches past the inner box by its full thickness, so neighbours
                // overlap at the edges and leave no gap. For axis 0, side +1: centre (31, 0, 0),
                // half extents (1, 32, 32), so the inner face is at x = 30.
                btVector3 c(0, 0, 0), h(kHalf + 2 * t, kHalf + 2 * t, kHalf + 2 * t);
                c[axis] = side * (kHalf + t);
                h[axis] = t;
                walls.emplace_back(c, h);
            }
    }

    // Where mover i is at step s: it swings 20 units either way along its axis.
    btVector3 moverAt(int i, long long s) const {
        // A full swing takes 2 pi / 0.02, about 314 steps, so a run of 1,000 steps covers some
        // three swings. The fastest movement is 20 x 0.02 = 0.4 units a step.
        return moverBase[i] + moverAxis[i] * (20.f * std::sin(0.02f * static_cast<float>(s) + moverPhase[i]));
    }
};

// ---------------------------------------------------------------- the engine's physics

struct EngineScene {
    // Declared before physics, which is constructed from it and must be destroyed first. The
    // benchmark calls physicsStep itself and never engine.frame, so no other frame work enters the
    // timing.
    kz::Engine engine;
    kz::PhysicsSystem physics{engine};
    std::vector<kz::Transform*> movers;
    std::vector<kz::Transform*> spheres;
    // Counts the steps made by run only. The constructor's extra step leaves it at 0, so the first
    // run step puts the movers where they already are.
    long long step = 0;
    const Layout& layout;

    explicit EngineScene(const Layout& l) : layout(l) {
        kz::World& w = engine.world();
        kz::PhysicMaterial bouncy;
        bouncy.friction = 0;
        bouncy.bounciness = 1;
        // Walls and spheres share this material: full bounce and no friction, so the spheres keep
        // flying and colliding for the whole run instead of settling.
        bouncy.bounceCombine = kz::PhysicMaterialCombine::Maximum;
        for (size_t i = 0; i < l.walls.size(); ++i) {
            kz::GameObject& go = w.create("Wall" + std::to_string(i));
            go.transform().setPosition({l.walls[i].first.x(), l.walls[i].first.y(), l.walls[i].first.z()});
            auto* b = go.addComponent<kz::BoxCollider>();
            // The layout holds half extents and setSize takes the full size: (1, 32, 32) becomes
            // (2, 64, 64).
            const btVector3 h = l.walls[i].second * 2;
            b->setSize({h.x(), h.y(), h.z()});
            b->setMaterial(bouncy);
        }
        for (int i = 0; i < kSpheres; ++i) {
            kz::GameObject& go = w.create("Sphere" + std::to_string(i));
            go.transform().setPosition({l.spherePos[i].x(), l.spherePos[i].y(), l.spherePos[i].z()});
            auto* rb = go.addComponent<kz::Rigidbody>();
            rb->setUseGravity(false);
            auto* s = go.addComponent<kz::SphereCollider>();
            s->setRadius(kRadius);
            s->setMaterial(bouncy);
            go.addComponent<Counter>();
            spheres.push_back(&go.transform());
        }
        for (int i = 0; i < kMovers; ++i) {
            kz::GameObject& go = w.create("Mover" + std::to_string(i));
            const btVector3 p = l.moverAt(i, 0);
            go.transform().setPosition({p.x(), p.y(), p.z()});
            auto* b = go.addComponent<kz::BoxCollider>();
            b->setSize(kz::Vec3(kMoverSize));
            b->setTrigger(true);
            go.addComponent<Counter>();
            movers.push_back(&go.transform());
        }
        // The spheres have neither speed nor gravity yet, so this step leaves them at their
        // starting places. Trigger contacts it finds do go into counts, ahead of main's snapshot.
        physics.physicsStep(kDt);  // builds the bodies; the speeds go in once they exist
        for (int i = 0; i < kSpheres; ++i) {
            const btVector3& v = l.sphereVel[i];
            spheres[i]->gameObject().getComponent<kz::Rigidbody>()->setVelocity({v.x(), v.y(), v.z()});
        }
    }

    // What a mover's eachPhysicsStep does: set its transform.
    void moveMovers() {
        for (int i = 0; i < kMovers; ++i) {
            const btVector3 p = layout.moverAt(i, step);
            movers[i]->setPosition({p.x(), p.y(), p.z()});
        }
    }

    void run(int steps) {
        // The member step advances with the loop and is kept between calls, so each repetition
        // carries on from where the last one stopped. The movers are placed before the step so
        // that it works on their new positions.
        for (int s = 0; s < steps; ++s, ++step) {
            moveMovers();
            physics.physicsStep(kDt);
        }
    }
};

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
    // Groups as the engine uses them: solid statics meet dynamic bodies and triggers; triggers
    // meet everything.
    static constexpr int kDynamic = 1, kStatic = 4, kTrigger = 8, kAll = 15;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSphereShape sphereShape{kRadius};
    // Bullet keeps plain pointers to shapes and objects, so each is allocated on its own: its
    // address stays the same while the vectors grow.
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    btBoxShape moverShape{btVector3(kMoverSize / 2, kMoverSize / 2, kMoverSize / 2)};
    std::vector<std::unique_ptr<btBoxShape>> wallShapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics, movers;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;  // read back each step, as a game would
    long long step = 0, touching = 0;
    const Layout& layout;

    // compound: each sphere wrapped in a compound of one child, as the engine builds bodies.
    BareScene(const Layout& l, bool compound) : layout(l) {
        world.setGravity(btVector3(0, 0, 0));
        // Limits Bullet's own refresh of bounding boxes to active objects. The movers get theirs
        // refreshed by hand in run.
        world.setForceUpdateAllAabbs(false);
        for (auto& [c, h] : l.walls) {
            // btBoxShape takes half extents, so h goes in undoubled, unlike on the engine side.
            wallShapes.push_back(std::make_unique<btBoxShape>(h));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(wallShapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
            o->setRestitution(1);
            o->setFriction(0);
            // Bullet makes a pair only if each side's mask contains the other's group. Wall and
            // sphere pass (4 & 15 and 1 & 9 are both non-zero); two walls do not (4 & 9 is 0), so
            // the overlapping wall edges cost nothing.
            world.addCollisionObject(o.get(), kStatic, kDynamic | kTrigger);
            statics.push_back(std::move(o));
        }
        btVector3 inertia;
        // Taken from the plain sphere for the compound variant too, so both variants have the same
        // mass and inertia and differ only in the shape wrapper.
        sphereShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kSpheres; ++i) {
            btCollisionShape* shape = &sphereShape;
            if (compound) {
                compounds.push_back(std::make_unique<btCompoundShape>(true, 1));
                compounds.back()->addChildShape(btTransform::getIdentity(), &sphereShape);
                shape = compounds.back().get();
            }
            // Without a motion state the body starts from m_startWorldTransform, and run can read
            // its pose straight from the body.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), l.spherePos[i]);
            info.m_restitution = 1;
            info.m_friction = 0;
            info.m_angularDamping = 0.05f;
            auto b = std::make_unique<btRigidBody>(info);
            b->setLinearVelocity(l.sphereVel[i]);
            // Keeps a slow sphere from being put to sleep, which would make later steps cheaper
            // than earlier ones.
            b->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b.get(), kDynamic, kAll);
            bodies.push_back(std::move(b));
        }
        for (int i = 0; i < kMovers; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&moverShape);
            // Contacts with a mover are still found and kept in manifolds, but they push nothing.
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips a pair when both of its objects are inactive, so the movers are kept
            // active.
            o->forceActivationState(DISABLE_DEACTIVATION);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), l.moverAt(i, 0)));
            world.addCollisionObject(o.get(), kTrigger, kAll);
            movers.push_back(std::move(o));
        }
        poses.resize(kSpheres);
    }

    void run(int steps) {
        for (int s = 0; s < steps; ++s, ++step) {
            for (int i = 0; i < kMovers; ++i) {
                // Writing the transform does not move the object's box in the broadphase. Without
                // the update after it, pairs would be looked for around the old place.
                movers[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), layout.moverAt(i, step)));
                world.updateSingleAabb(movers[i].get());
            }
            // With 0 as the maximum of substeps Bullet makes one step of exactly kDt, with no time
            // carried over and no interpolation, so one loop pass is one simulated step.
            world.stepSimulation(kDt, 0, kDt);
            for (int i = 0; i < kSpheres; ++i) poses[i] = bodies[i]->getWorldTransform();
            const int n = dispatcher.getNumManifolds();
            // A manifold lives as long as the two bounding boxes overlap, so it may have no
            // points, or only points still apart. A pair counts once, at its first point within
            // 0.01: distances 0.005 and -0.1 give 1, a single point at 0.015 gives 0. Mover
            // against wall and mover against mover count as well.
            for (int m = 0; m < n; ++m) {
                const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
                for (int c = 0; c < pm->getNumContacts(); ++c)
                    if (pm->getContactPoint(c).getDistance() <= 0.01f) {
                        ++touching;
                        break;
                    }
            }
        }
    }
};

}  // namespace

KZ_REGISTER_COMPONENT_AS(Counter, "BenchCounter");

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 5);

    // The scenes hold references to it, so it is declared ahead of them and outlives them.
    const Layout layout;
    EngineScene ours(layout);
    BareScene bare(layout, false);
    BareScene bareCompound(layout, true);
    // Warm up: contacts form, caches settle.
    ours.run(50);
    bare.run(50);
    bareCompound.run(50);
    const Counts warm = counts;
    const long long bareWarm = bare.touching;

    auto engineSteps = [&] { ours.run(kSteps); };
    auto bareSteps = [&] { bare.run(kSteps); };
    auto compoundSteps = [&] { bareCompound.run(kSteps); };
    // Split: the movers' transform writes alone (part of the engine side's time).
    long long moveStep = 0;
    auto moveOnly = [&] {
        // Uses its own step counter, leaving ours.step alone, and runs no physics step, so only
        // the cost of setPosition is timed, not the work the physics does later because of it.
        for (int s = 0; s < kSteps; ++s, ++moveStep) {
            for (int i = 0; i < kMovers; ++i) {
                const btVector3 p = layout.moverAt(i, moveStep);
                ours.movers[i]->setPosition({p.x(), p.y(), p.z()});
            }
        }
    };
    // The medians come back in seconds per run of kSteps, in the order of the arguments: engine,
    // bare, compound.
    auto med = kzbench::interleaved(reps, engineSteps, bareSteps, compoundSteps);
    // The transform-write split runs after the measured reps: it moves the movers off their path.
    const double moveMs = kzbench::median({kzbench::seconds(moveOnly), kzbench::seconds(moveOnly),
                                           kzbench::seconds(moveOnly)}) * 1e3 / kSteps;
    // Seconds per run to milliseconds per step: a run of 2 s is 2 ms a step.
    auto ms = [](double s) { return s * 1e3 / kSteps; };
    const double eng = ms(med[0]), raw = ms(med[1]), comp = ms(med[2]);

    const long long measuredSteps = static_cast<long long>(reps) * kSteps;
    // Filled by position, so the order must follow the fields of Counts.
    const Counts c{counts.triggerEnter - warm.triggerEnter, counts.triggerStay - warm.triggerStay,
                   counts.triggerExit - warm.triggerExit, counts.collisionEnter - warm.collisionEnter,
                   counts.collisionStay - warm.collisionStay};
    // A scene in which nothing touches would give a fast and meaningless time, so it ends the
    // benchmark as a failure.
    if (c.triggerEnter == 0 || c.triggerStay == 0 || c.collisionEnter == 0) kzbench::fail("no contacts were reported");
    if (bare.touching - bareWarm == 0) kzbench::fail("the bare world saw no contacts");
    // The 6 are the walls, two for each axis, giving 706 objects in all.
    if (ours.engine.world().objects().size() != static_cast<size_t>(kSpheres + kMovers + 6))
        kzbench::fail("objects went missing");

    // Measured against the plain spheres, not the compounds, so the cost of the compound wrapper
    // counts against the engine. Missing the goal only changes the printed text; the exit code
    // stays 0.
    const double ratio = eng / raw;
    std::printf("physics_500_spheres_200_trigger_movers: engine %.3f ms/step, bare Bullet %.3f ms/step, ratio %.2fx "
                "(goal <= 1.3x)%s\n",
                eng, raw, ratio, ratio <= 1.3 ? "" : "  ABOVE GOAL");
    // The last figure is what remains of the engine's time after the compound world and the
    // transform writes. The three are separate medians, so the difference can fall below zero
    // (1.00 - 0.95 - 0.08) and is then shown as 0.
    std::printf("  split: bare Bullet with each sphere in a one-child compound (as the engine builds bodies) %.3f "
                "ms/step (%.2fx of bare); the movers' transform writes %.3f ms/step; the rest of the engine's own "
                "work %.3f ms/step\n",
                comp, comp / raw, moveMs, std::max(0.0, eng - comp - moveMs));
    std::printf("  contacts per step (engine callbacks, both sides): trigger enter %.1f, stay %.1f, exit %.1f, "
                "collision enter %.1f, stay %.1f; bare touching pairs %.1f (%d reps x %d steps, median)\n",
                static_cast<double>(c.triggerEnter) / measuredSteps, static_cast<double>(c.triggerStay) / measuredSteps,
                static_cast<double>(c.triggerExit) / measuredSteps,
                static_cast<double>(c.collisionEnter) / measuredSteps,
                static_cast<double>(c.collisionStay) / measuredSteps,
                static_cast<double>(bare.touching - bareWarm) / measuredSteps, reps, kSteps);
    return 0;
}
