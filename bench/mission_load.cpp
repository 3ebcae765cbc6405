// The physics load of a Mission 1 shaped scene through the engine layer, against the bare
// Bullet floor of the same bodies, measured in the same run:
//
//   the Earth, a static sphere of radius 30 at the origin;
//   N enemies, each a trigger sphere of radius 2 with two components: one moves it toward the
//   origin by 50 x step time each physics step and re-spawns it at a random point on a sphere
//   of radius 2000 when it comes within 50 units (starting distances uniform in 50..2000), one
//   updates a timer each frame (timer += dt; at 0.5 it starts again from 0);
//   a player sphere at (0, 0, 60) turning at 0.5 rad/s that casts one 100-unit ray along its
//   -Z axis each step (not hitting itself), and a camera at (0, 50, 300) looking at the Earth
//   that casts one 1000-unit ray each step.
//
// Fixed 1/60 s, one physics step a frame, 10 warm-up frames then 3,000 timed frames, one core.
// The floor is the same bodies as kinematic collision objects in one btDiscreteDynamicsWorld
// with a DBVT broadphase, moved by hand, the same two rays, stepSimulation.
#include "Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;  // frame time and physics step alike, so one step a frame
constexpr int kWarmup = 10;
constexpr int kTimed = 3000;
constexpr int kChunks = 10;  // the timed frames run in chunks, engine and floor interleaved
constexpr float kEarthRadius = 30, kEnemyRadius = 2, kPlayerRadius = 1;
constexpr float kSpawnRadius = 2000, kArrive = 50, kSpeed = 50;
constexpr float kTurnRate = 0.5f;  // rad/s
const kz::Vec3 kPlayerAt{0, 0, 60}, kCameraAt{0, 50, 300};

constexpr float kPi = 3.14159265358979f;

kz::Vec3 onSphere(float radius) {
    kz::Random& r = kz::Random::shared();
    const float z = r.range(-1.f, 1.f);
    const float phi = r.range(0.f, 2 * kPi);
    const float s = std::sqrt(std::max(0.f, 1 - z * z));
    return kz::Vec3(s * std::cos(phi), s * std::sin(phi), z) * radius;
}

kz::Vec3 startPoint() {
    const float d = kz::Random::shared().range(kArrive, kSpawnRadius);
    return onSphere(1) * d;
}

// Toward the origin by speed x step; back out at the spawn sphere when it has arrived.
inline kz::Vec3 advance(const kz::Vec3& p) {
    const float dist = glm::length(p);
    const float stepLen = kSpeed * kStep;
    kz::Vec3 next = dist <= stepLen ? kz::Vec3(0) : p - p * (stepLen / dist);
    if (glm::length(next) < kArrive) next = onSphere(kSpawnRadius);
    return next;
}

inline void tick(float& timer, float dt) {
    timer += dt;
    if (timer >= 0.5f) timer = 0;
}

// ---- the engine side

long long moverSteps = 0, rayHits = 0;

class Mover : public kz::Component {
public:
    void eachPhysicsStep() override {
        kz::Transform& t = transform();
        t.setPosition(advance(t.position()));
        ++moverSteps;
    }
};

class Timer : public kz::Component {
public:
    void eachFrame() override { tick(timer, kz::Time::deltaTime()); }
    float timer = 0;
};

class Turner : public kz::Component {
public:
    void eachPhysicsStep() override {
        kz::Transform& t = transform();
        t.setRotation(kz::angleAxis(glm::degrees(kTurnRate * kStep), {0, 1, 0}) * t.rotation());
        // The ray starts inside the player's own sphere, which a ray never hits.
        if (kz::Physics::raycast(t.position(), -t.forward(), 100.f, kz::kAllLayers)) ++rayHits;
    }
};

class Looker : public kz::Component {
public:
    void eachPhysicsStep() override {
        const kz::Transform& t = transform();
        if (kz::Physics::raycast(t.position(), t.forward(), 1000.f, kz::kAllLayers)) ++rayHits;
    }
};

// The physics system with a clock around its step, for the split line.
struct TimedPhysics : kz::PhysicsSystem {
    using PhysicsSystem::PhysicsSystem;
    void physicsStep(float dt) override {
        const auto start = kzbench::Clock::now();
        PhysicsSystem::physicsStep(dt);
        seconds += std::chrono::duration<double>(kzbench::Clock::now() - start).count();
    }
    double seconds = 0;  // inside PhysicsSystem::physicsStep (simulation, sync, contacts)
};

struct EngineScene {
    explicit EngineScene(int n) {
        engine.time().fixedDeltaTime = kStep;
        engine.addSystem(&physics);
        kz::World& w = engine.world();
        w.create("Earth").addComponent<kz::SphereCollider>()->setRadius(kEarthRadius);
        for (int i = 0; i < n; ++i) {
            kz::GameObject& e = w.create("Enemy");
            e.transform().setPosition(startPoint());
            auto* shape = e.addComponent<kz::SphereCollider>();
            shape->setTrigger(true);
            shape->setRadius(kEnemyRadius);
            e.addComponent<Mover>();
            e.addComponent<Timer>();
        }
        kz::GameObject& player = w.create("Player");
        player.transform().setPosition(kPlayerAt);
        player.addComponent<kz::SphereCollider>()->setRadius(kPlayerRadius);
        player.addComponent<Turner>();
        kz::GameObject& cam = w.create("Camera");
        cam.transform().setPosition(kCameraAt);
        cam.transform().lookAt({0, 0, 0});
        cam.addComponent<Looker>();
    }
    ~EngineScene() {
        engine.world().destroyAll();
        engine.removeSystem(&physics);
    }
    void frames(int k) {
        for (int i = 0; i < k; ++i) engine.frame(static_cast<double>(kStep));
    }

    kz::Engine engine;
    TimedPhysics physics{engine};
};

// ---- the floor: the same bodies straight in Bullet

struct SkipSelf : btCollisionWorld::ClosestRayResultCallback {
    SkipSelf(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

struct FloorScene {
    explicit FloorScene(int n)
        : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config), earthShape(kEarthRadius),
          enemyShape(kEnemyRadius), playerShape(kPlayerRadius) {
        earth.setCollisionShape(&earthShape);
        earth.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&earth);
        enemies.reserve(static_cast<size_t>(n));
        positions.reserve(static_cast<size_t>(n));
        timers.assign(static_cast<size_t>(n), 0.f);
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&enemyShape);
            o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->forceActivationState(DISABLE_DEACTIVATION);
            const kz::Vec3 p = startPoint();
            positions.push_back(p);
            o->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            world.addCollisionObject(o.get());
            enemies.push_back(std::move(o));
        }
        player.setCollisionShape(&playerShape);
        player.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        player.forceActivationState(DISABLE_DEACTIVATION);
        player.getWorldTransform().setOrigin(btVector3(kPlayerAt.x, kPlayerAt.y, kPlayerAt.z));
        world.addCollisionObject(&player);
        const kz::Vec3 look = glm::normalize(-kCameraAt);
        camFrom = btVector3(kCameraAt.x, kCameraAt.y, kCameraAt.z);
        camTo = camFrom + btVector3(look.x, look.y, look.z) * 1000;
    }
    ~FloorScene() {
        for (auto& o : enemies) world.removeCollisionObject(o.get());
        world.removeCollisionObject(&player);
        world.removeCollisionObject(&earth);
    }

    void frames(int k) {
        for (int f = 0; f < k; ++f) {
            for (size_t i = 0; i < enemies.size(); ++i) {
                positions[i] = advance(positions[i]);
                const kz::Vec3& p = positions[i];
                enemies[i]->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            }
            for (float& t : timers) tick(t, kStep);
            angle += kTurnRate * kStep;
            player.getWorldTransform().setRotation(btQuaternion(btVector3(0, 1, 0), angle));
            const btVector3 from = player.getWorldTransform().getOrigin();
            const btVector3 back = player.getWorldTransform().getBasis() * btVector3(0, 0, -1);
            SkipSelf own(from, from + back * 100, &player);
            world.rayTest(from, from + back * 100, own);
            btCollisionWorld::ClosestRayResultCallback cam(camFrom, camTo);
            world.rayTest(camFrom, camTo, cam);
            hits += own.hasHit() + cam.hasHit();
            world.stepSimulation(kStep, 0, kStep);
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btSphereShape earthShape, enemyShape, playerShape;
    btCollisionObject earth, player;
    std::vector<std::unique_ptr<btCollisionObject>> enemies;
    std::vector<kz::Vec3> positions;
    std::vector<float> timers;
    float angle = 0;
    btVector3 camFrom, camTo;
    long long hits = 0;
};

}  // namespace

KZ_REGISTER_COMPONENT_AS(Mover, "BenchMover");
KZ_REGISTER_COMPONENT_AS(Timer, "BenchTimer");
KZ_REGISTER_COMPONENT_AS(Turner, "BenchTurner");
KZ_REGISTER_COMPONENT_AS(Looker, "BenchLooker");

int main(int argc, char** argv) {
    // One core: the numbers should not depend on where the scheduler puts the thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);

    const int chunks = kzbench::repetitions(argc, argv, kChunks);

    bool allMet = true;
    for (int n : {50, 200, 1000}) {
        kz::Random::shared().setSeed(1234);
        EngineScene eng(n);
        kz::Random::shared().setSeed(1234);
        FloorScene floor(n);

        moverSteps = 0;
        eng.frames(kWarmup);
        floor.frames(kWarmup);
        if (moverSteps != static_cast<long long>(n) * kWarmup) kzbench::fail("a frame ran other than one physics step");

        const int perChunk = kTimed / chunks;
        auto engineChunk = [&] { eng.frames(perChunk); };
        auto floorChunk = [&] { floor.frames(perChunk); };
        const auto med = kzbench::interleaved(chunks, engineChunk, floorChunk);
        if (moverSteps != static_cast<long long>(n) * (kWarmup + perChunk * chunks))
            kzbench::fail("the engine missed physics steps");
        kzbench::keep(rayHits);
        kzbench::keep(floor.hits);

        const double engineUs = med[0] * 1e6 / perChunk, floorUs = med[1] * 1e6 / perChunk;
        const double ratio = engineUs / floorUs;
        allMet = allMet && ratio <= 1.15;
        std::printf("N=%d engine_us=%.1f floor_us=%.1f ratio=%.2f\n", n, engineUs, floorUs, ratio);
        const double physicsUs = eng.physics.seconds * 1e6 / (kWarmup + perChunk * chunks);
        std::printf("  split: physics system %.1f us, component steps and the rest of the frame %.1f us\n",
                    physicsUs, engineUs - physicsUs);
        std::fflush(stdout);
    }
    std::printf("goal: ratio <= 1.15 at every N%s\n", allMet ? "" : "  (NOT MET)");
    return 0;
}
