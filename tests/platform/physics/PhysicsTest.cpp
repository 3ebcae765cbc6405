// Physics layer: bodies, shapes, contacts and queries driven through the real engine frame.
#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kz;

namespace {

// Checks the simulation against hand-worked numbers by building small scenes and running engine
// frames of kStep seconds, each expected to make one physics step. Most tests share a fixture that
// owns an engine and its physics system; a second fixture adds a trigger zone and a ship, and
// recorder components turn callbacks into text lines that can be counted. Setters and forces come
// first, then steps(), then the expectations, while queries may also run without a step. The time
// scale and the fatal-check switch outlive a test, so whoever changes them has to put them back.
constexpr float kStep = 0.02f;

// Writes every contact callback it gets as one line: "<event> <other object>".
struct Recorder : Component {
    // Kept in order of arrival, so tests can look at the first and last event as well as at
    // counts.
    std::vector<std::string> events;
    // A copy, so contacts and impact speed can still be read after the step that delivered them.
    // It holds the latest enter and is overwritten by the next one.
    Collision lastEnter;
    // Matches the whole line, event and object name together, so objects whose contacts are
    // counted need distinct names within a test.
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    void onTriggerEnter(Collider& c) override { events.push_back("triggerEnter " + c.gameObject().name()); }
    void onTriggerStay(Collider& c) override { events.push_back("triggerStay " + c.gameObject().name()); }
    void onTriggerExit(Collider& c) override { events.push_back("triggerExit " + c.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override {
        events.push_back("collisionEnter " + c.collider->gameObject().name());
        lastEnter = c;
    }
    void onCollisionStay(const Collision& c) override {
        events.push_back("collisionStay " + c.collider->gameObject().name());
    }
    void onCollisionExit(const Collision& c) override {
        events.push_back("collisionExit " + c.collider->gameObject().name());
    }
};
KZ_REGISTER_COMPONENT(Recorder);

// Destroys the other object at once when something enters its trigger.
struct DestroyOnEnter : Component {
    // Destroys in the middle of the callback and not at the end of the frame, so the physics has
    // to finish delivering a contact whose other side has just gone.
    void onTriggerEnter(Collider& c) override { world().destroyNow(c.gameObject()); }
};
KZ_REGISTER_COMPONENT(DestroyOnEnter);

class PhysicsTest : public ::testing::Test {
protected:
    // Names the layers that tests look up with Layers::index and Layers::mask. GoogleTest runs
    // this once per suite, so the derived trigger fixture sets the same table again for itself.
    static void SetUpTestSuite() {
        std::string err;
        ASSERT_TRUE(Layers::set({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Shootable",
                                 "Player", "PlayerCollider", "Enemy", "Pickup", "Effects"},
                                err))
            << err;
    }

    PhysicsTest() { engine.addSystem(&phys); }
    // Runs before the members are destroyed, so the engine lets go of the system while both still
    // exist.
    ~PhysicsTest() override { engine.removeSystem(&phys); }

    World& world() { return engine.world(); }
    PhysicsWorld& physics() { return phys.physics(); }

    // The position is in world space even with a parent: a child made at {3, 0, 10} under a ship
    // at {0, 0, 10} ends up 3 to the ship's side.
    GameObject& make(const std::string& name, Vec3 pos = Vec3(0), Transform* parent = nullptr) {
        GameObject& go = world().create(name, parent);
        go.transform().setPosition(pos);
        return go;
    }
    template <typename T>
    T& add(GameObject& go) {
        return *go.addComponent<T>();
    }
    // The size is the full edge length, so a box of 1 rests with its centre 0.5 above the ground.
    BoxCollider& box(GameObject& go, Vec3 size) {
        auto& b = add<BoxCollider>(go);
        b.setSize(size);
        return b;
    }
    SphereCollider& sphere(GameObject& go, float r) {
        auto& s = add<SphereCollider>(go);
        s.setRadius(r);
        return s;
    }
    // Turns angular drag off so that a spin given in a test keeps its exact value over the steps.
    // Mass and linear drag stay at their defaults unless a test sets them.
    Rigidbody& body(GameObject& go, bool gravity = true) {
        auto& rb = add<Rigidbody>(go);
        rb.setUseGravity(gravity);
        rb.setAngularDrag(0);
        return rb;
    }
    // One unit thick and centred at -0.5, which puts the top face at y = 0: a shape's resting
    // height is then simply its half size or radius. Without a Rigidbody it is static.
    GameObject& ground() {
        GameObject& g = make("Ground", {0, -0.5f, 0});
        box(g, {20, 1, 20});
        return g;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }

    // Must stay declared before phys, which takes the engine in its constructor and has to be
    // destroyed first.
    Engine engine;
    PhysicsSystem phys{engine};
};

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, FallingBodyFollowsGravityAndLandsOnStaticBox) {
    ground();
    GameObject& ball = make("Ball", {0, 5, 0});
    sphere(ball, 0.5f);
    Rigidbody& rb = body(ball);

    steps(25);  // free fall, semi-implicit Euler: v_n = -g dt n, y_n = y0 - g dt^2 n (n + 1) / 2
    const float g = 9.81f;
    // After 25 steps, or 0.5 s, the speed is 9.81 * 0.02 * 25 = 4.905 down and the fall 9.81 *
    // 0.0004 * 325 = 1.275, so the ball is at 3.725 and has touched nothing yet.
    EXPECT_NEAR(rb.velocity().y, -g * kStep * 25, 1e-3f);
    EXPECT_NEAR(ball.transform().position().y, 5 - g * kStep * kStep * 25 * 26 / 2, 1e-3f);

    // Three more seconds: the fall of 4.5 m takes a little under one, and the rest lets the ball
    // settle with its centre one radius above the ground.
    steps(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(ball.transform().position().x, 0, 1e-3f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsSpecified) {
    // Two modes divide by the mass and two multiply by the step time. For a push of 10 on mass 2
    // that gives 0.1 for Force, 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange.
    struct Case {
        ForceMode mode;
        float expected;  // velocity change from a push of 10 on a 2 kg body in one 0.02 s step
    } cases[] = {{ForceMode::Force, 10.f / 2 * kStep},
                 {ForceMode::Acceleration, 10.f * kStep},
                 {ForceMode::Impulse, 10.f / 2},
                 {ForceMode::VelocityChange, 10.f}};
    for (const Case& c : cases) {
        GameObject& go = make("Body");
        sphere(go, 0.5f);
        Rigidbody& rb = body(go, false);
        rb.setMass(2);
        steps(1);
        rb.addForce({10, 0, 0}, c.mode);
        // addForce queues the push, so the velocity does not change until the next step takes the
        // queue in.
        EXPECT_EQ(rb.velocity().x, 0) << "forces wait for the step";
        steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // A second step without a new push: a queue that was not emptied would double the velocity
        // here.
        steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << "applied once";
        // The next case puts its body at the same point, and two overlapping spheres would push
        // each other and spoil the velocities.
        world().destroyNow(go);
    }
}

TEST_F(PhysicsTest, RelativeForceAndTorqueUseBodyAxes) {
    GameObject& go = make("Ship");
    go.transform().setEulerAngles({0, 90, 0});  // own forward (+Z) is world +X
    sphere(go, 0.5f);
    Rigidbody& rb = body(go, false);
    // The mass does not matter to the push below, which is a plain velocity change, but it sets
    // the inertia that the torque works against.
    rb.setMass(2);
    rb.addRelativeForce({0, 0, 10}, ForceMode::VelocityChange);
    // Solid sphere: I = 2/5 m r^2 = 0.2; a torque of 1 for one step turns it at 1 / 0.2 * 0.02.
    rb.addRelativeTorque({0, 0, 1}, ForceMode::Force);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, 10, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 0, 1e-4f);
    // The body's own Z axis points along world X, so the torque about it shows up as spin about X:
    // 1 / 0.2 * 0.02 = 0.1.
    EXPECT_NEAR(rb.angularVelocity().x, 0.1f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity().z, 0, 1e-4f);
}

TEST_F(PhysicsTest, DragSlowsAndAngularSpeedIsCapped) {
    GameObject& go = make("Body");
    sphere(go, 0.5f);
    Rigidbody& rb = body(go, false);
    rb.setDrag(5);
    rb.setVelocity({10, 0, 0});
    rb.addTorque({0, 100, 0}, ForceMode::VelocityChange);
    steps(1);
    // Drag takes off a share of the velocity in each step: 10 * (1 - 5 * 0.02) = 9. The spin of
    // 100 asked for above is cut to the limit of 7.
    EXPECT_NEAR(rb.velocity().x, 10 * (1 - 5 * kStep), 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().y, 7, 1e-4f);
}

TEST_F(PhysicsTest, FrozenRotationAxesDoNotTurn) {
    GameObject& all = make("All", {-5, 0, 0});
    box(all, {1, 1, 1});
    Rigidbody& a = body(all, false);
    a.setFreezeRotation(true);
    GameObject& xOnly = make("X", {5, 0, 0});
    box(xOnly, {1, 1, 1});
    Rigidbody& x = body(xOnly, false);
    // Freezes the X axis alone, so the same kind of push must still turn the body about Y.
    x.setFreezeRotation(true, false, false);

    a.addTorque({5, 5, 5}, ForceMode::VelocityChange);
    x.addTorque({5, 5, 0}, ForceMode::VelocityChange);
    steps(10);
    EXPECT_EQ(a.angularVelocity(), Vec3(0));
    // The dot product with the identity rotation is 1 when the orientation has not changed, which
    // catches a turn that the angular velocity alone would not show.
    EXPECT_NEAR(glm::dot(all.transform().rotation(), Quat(1, 0, 0, 0)), 1, 1e-6f);
    EXPECT_EQ(x.angularVelocity().x, 0);
    EXPECT_NEAR(x.angularVelocity().y, 5, 1e-4f);
}

// The pusher's face is at x = 0.5, where the ball's surface begins, so the two touch from the
// start. Gravity is left on for the pusher to show that being kinematic overrides it.
TEST_F(PhysicsTest, KinematicBodyMovesOnlyWhenToldAndPushesDynamicOnes) {
    GameObject& pusher = make("Pusher", {0, 0, 0});
    box(pusher, {1, 1, 1});
    Rigidbody& k = body(pusher);
    k.setKinematic(true);
    GameObject& ball = make("Ball", {1.0f, 0, 0});
    sphere(ball, 0.5f);
    Rigidbody& b = body(ball, false);

    k.addForce({100, 0, 0}, ForceMode::VelocityChange);
    steps(5);
    EXPECT_EQ(pusher.transform().position(), Vec3(0)) << "no gravity, no forces on a kinematic body";

    for (int i = 1; i <= 10; ++i) {
        // 0.1 per step of 0.02 s is a speed of 5, and the ball takes up part of it. Setting the
        // transform instead would place the box without any speed to pass on.
        k.movePosition({0.1f * i, 0, 0});
        steps(1);
        EXPECT_NEAR(pusher.transform().position().x, 0.1f * i, 1e-5f);
    }
    EXPECT_GT(b.velocity().x, 1.f) << "swept kinematic motion pushes";
    EXPECT_GT(ball.transform().position().x, 1.5f);

    pusher.transform().setPosition({0, 10, 0});  // a transform move is a teleport
    steps(1);
    EXPECT_NEAR(pusher.transform().position().y, 10, 1e-5f);
    // Had the jump of 10 been read as motion within one step, the body would report a speed of
    // about 500.
    EXPECT_NEAR(glm::length(k.velocity()), 0, 1e-3f);
}

TEST_F(PhysicsTest, MovedTransformTeleportsDynamicBodyKeepingVelocity) {
    GameObject& go = make("Body");
    sphere(go, 0.5f);
    Rigidbody& rb = body(go, false);
    rb.setVelocity({1, 0, 0});
    steps(1);
    go.transform().setPosition({100, 0, 0});
    steps(1);
    // The body goes on from the new place at its old speed: 100 plus one step of 1 * 0.02.
    EXPECT_NEAR(go.transform().position().x, 100 + kStep, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, ChildShapesBelongToTheNearestBodyAbove) {
    ground();
    GameObject& root = make("Ship", {0, 3, 0});
    // The ship itself has no shape; the hull 2 to its side is what lands, and it has to hold up
    // the ship's body.
    Rigidbody& rb = body(root);
    GameObject& hull = make("Hull", {2, 3, 0}, &root.transform());
    box(hull, {1, 1, 1});
    auto& rootRec = add<Recorder>(root);
    auto& hullRec = add<Recorder>(hull);
    steps(200);
    EXPECT_NEAR(hull.transform().position().y, 0.5f, 0.05f) << "the child's box carries the body";
    EXPECT_EQ(hull.getComponent<BoxCollider>()->attachedRigidbody(), &rb);
    // One landing is reported to both the object with the body and the child with the shape, once
    // each.
    EXPECT_EQ(rootRec.count("collisionEnter Ground"), 1);
    EXPECT_EQ(hullRec.count("collisionEnter Ground"), 1);
    // The ground counts as a collider but not as a body, hence one body and two colliders.
    EXPECT_EQ(physics().bodyCount(), 1);
    EXPECT_EQ(physics().colliderCount(), 2);
}

TEST_F(PhysicsTest, TimeScaleZeroStopsSteps) {
    GameObject& ball = make("Ball", {0, 5, 0});
    sphere(ball, 0.5f);
    body(ball);
    steps(5);
    float y = ball.transform().position().y;
    Time::setTimeScale(0);
    steps(20);
    EXPECT_EQ(ball.transform().position().y, y);
    // The time scale is static and not part of this engine, so leaving it at 0 would stop the
    // steps of the tests that follow.
    Time::setTimeScale(1);
    steps(1);
    EXPECT_LT(ball.transform().position().y, y);
}

// One simulation per world: a second physics world is refused, and the first keeps its
// bodies and its steps.
TEST_F(PhysicsTest, ASecondPhysicsWorldForTheSameWorldIsRefused) {
    GameObject& ball = make("Ball", {0, 5, 0});
    sphere(ball, 0.5f);
    body(ball);
    // A death test runs the statement in a child process, so the failed check ends that process
    // and this one carries on.
    EXPECT_DEATH(PhysicsWorld second(world()), "a second physics world for the same world was refused");
    // With checks no longer fatal the refused world gets constructed here, which lets the test
    // step it and destroy it beside the first one.
    setChecksFatal(false);
    {
        PhysicsWorld second(world());
        EXPECT_EQ(PhysicsWorld::of(world()), &physics());
        second.step(0.02f);
    }
    setChecksFatal(true);
    // The lookup must still give the first world: the destructor of the refused one may not remove
    // an entry that was never its own.
    EXPECT_EQ(PhysicsWorld::of(world()), &physics()) << "the refused one, gone, took nothing with it";
    const float y = ball.transform().position().y;
    steps(5);
    EXPECT_LT(ball.transform().position().y, y);
}

// ---------------------------------------------------------------- triggers

struct TriggerScene {
    // The world owns what these point to. Once the ship is destroyed, ship and shipRec dangle, so
    // tests hold a Ref or look at the zone's side from then on.
    GameObject* zone;
    GameObject* ship;
    Recorder* zoneRec;
    Recorder* shipRec;
};

// Adds a ready-made trigger contact to the base fixture. Both partners carry a recorder, so a test
// can compare what each side was told.
class TriggerTest : public PhysicsTest {
protected:
    // The zone reaches 1 from the origin and the ship has radius 0.5, so on the X axis they
    // overlap while the ship's x lies between -1.5 and 1.5. The zone has no body and the ship has
    // no gravity.
    TriggerScene scene(Vec3 shipAt) {
        GameObject& zone = make("Zone", {0, 0, 0});
        box(zone, {2, 2, 2}).setTrigger(true);
        GameObject& ship = make("Ship", shipAt);
        sphere(ship, 0.5f);
        body(ship, false);
        return {&zone, &ship, &add<Recorder>(zone), &add<Recorder>(ship)};
    }
};

TEST_F(TriggerTest, EnterStayExitOnBothSides) {
    TriggerScene s = scene({-3, 0, 0});
    s.ship->getComponent<Rigidbody>()->setVelocity({10, 0, 0});  // 0.2 per step, through in ~20 steps
    // The overlap is 3 long, about 15 steps at 0.2, which leaves room for more than 10 stays.
    // After 40 steps the ship is at x = 5, well clear of the zone.
    steps(40);
    const auto& e = s.zoneRec->events;
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), "triggerEnter Ship");
    EXPECT_EQ(e.back(), "triggerExit Ship");
    EXPECT_EQ(s.zoneRec->count("triggerEnter Ship"), 1);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    EXPECT_GT(s.zoneRec->count("triggerStay Ship"), 10);
    EXPECT_EQ(s.shipRec->count("triggerEnter Zone"), 1);
    EXPECT_EQ(s.shipRec->count("triggerExit Zone"), 1);
    EXPECT_EQ(s.ship->transform().position().y, 0) << "a trigger pushes nothing";
}

// Neither object has a Rigidbody, so moving a transform is enough to start a contact between two
// static shapes.
TEST_F(TriggerTest, StaticTriggerMovedByTransformSeesStaticShapes) {
    GameObject& zone = make("Zone", {10, 0, 0});
    box(zone, {1, 1, 1}).setTrigger(true);
    auto& rec = add<Recorder>(zone);
    GameObject& earth = make("Earth", {0, 0, 0});
    sphere(earth, 1);
    steps(2);
    EXPECT_TRUE(rec.events.empty());
    zone.transform().setPosition({0.5f, 0, 0});  // like an enemy moved by its script each step
    steps(1);
    EXPECT_EQ(rec.count("triggerEnter Earth"), 1);
}

TEST_F(TriggerTest, KinematicBodiesAndOtherTriggersAreSeen) {
    GameObject& zone = make("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}).setTrigger(true);
    auto& rec = add<Recorder>(zone);
    GameObject& k = make("Kinematic", {5, 0, 0});
    box(k, {1, 1, 1});
    body(k).setKinematic(true);
    GameObject& shield = make("Shield", {0, 5, 0});
    sphere(shield, 1).setTrigger(true);
    steps(1);
    EXPECT_TRUE(rec.events.empty());
    // The kinematic box moves through its body and the shield, which has none, through its
    // transform. Both end up inside the zone: the shield's lowest point comes to y = 0.5, below
    // the zone's top at 1.
    k.getComponent<Rigidbody>()->movePosition({0.5f, 0, 0});
    shield.transform().setPosition({0, 1.5f, 0});
    steps(1);
    EXPECT_EQ(rec.count("triggerEnter Kinematic"), 1);
    EXPECT_EQ(rec.count("triggerEnter Shield"), 1);
}

// A step only looks again at what moved or was set; these changes come another way and must
// still count from the next step on.
TEST_F(TriggerTest, ChangesMadeWithoutASetterReachTheNextStep) {
    std::string err;
    ASSERT_TRUE(physics().applySettings(Json::parse(R"({"noCollision": [["Player", "Enemy"]]})"), err)) << err;
    GameObject& zone = make("Zone", {0, 0, 0});
    zone.setLayer(*Layers::index("Enemy"));
    auto& zoneShape = sphere(zone, 0.5f);
    zoneShape.setTrigger(true);
    auto& rec = add<Recorder>(zone);
    GameObject& rock = make("Rock", {2, 0, 0});
    rock.setLayer(*Layers::index("Player"));
    sphere(rock, 0.5f);
    steps(2);
    ASSERT_TRUE(rec.events.empty());

    // A field written as scene data, an animation or a script writes it: the trigger grows
    // over the rock, but the layers keep them apart.
    LoadContext ctx;
    // Writes the field by reflection, not through setRadius. Radius 2 plus the rock's 0.5 exceeds
    // the distance of 2, so the layer rule is now the one thing keeping them apart.
    ASSERT_TRUE(registry().of<SphereCollider>()->field("radius")->set(zoneShape, Json(2.0), ctx, err)) << err;
    steps(2);
    EXPECT_TRUE(rec.events.empty()) << "Player and Enemy do not meet";
    // A new layer, which tells the physics nothing: they meet.
    rock.setLayer(*Layers::index("Default"));
    steps(1);
    EXPECT_EQ(rec.count("triggerEnter Rock"), 1);

    // A shape put under a moving body becomes part of it.
    GameObject& ship = make("Ship", {0, 20, 0});
    Rigidbody& shipBody = body(ship, false);
    GameObject& hull = make("Hull", {0, 20, 0});
    sphere(hull, 0.5f);
    // This step lets the physics take in the hull as a static shape of its own, so that the new
    // parent below is a real change of owner.
    steps(1);
    hull.transform().setParent(&ship.transform());
    shipBody.setVelocity({0, -20, 0});  // 0.4 a step, down onto the zone
    // One step has moved the ship to y = 19.6. The ray starts at the hull's current position, so
    // it hits if the shape moved along with the body.
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(hull.transform().position() + Vec3(5, 0, 0), {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider.get(), hull.getComponent<SphereCollider>());
    EXPECT_EQ(hit.rigidbody.get(), &shipBody) << "the hull belongs to the ship's body now";
    // 60 steps of 0.4 make 24, which takes the hull from 19.6 through the zone of radius 2 and out
    // below. It passes the rock at a distance of 2, too far to touch.
    steps(60);
    EXPECT_EQ(rec.count("triggerEnter Hull"), 1) << "the hull came down with the ship";
    // Loads the settings from the content directory again, in place of the layer rule set at the
    // start.
    ASSERT_TRUE(physics().loadSettings(std::filesystem::path(KOZMIK_CONTENT_DIR) / "physics.json", err)) << err;
}

TEST_F(TriggerTest, SceneUnloadEndsContactsSilentlyExceptForPersistentObjects) {
    GameObject& keeper = make("Keeper", {0, 0, 0});
    box(keeper, {2, 2, 2}).setTrigger(true);
    auto& keeperRec = add<Recorder>(keeper);
    world().dontDestroyOnLoad(keeper);
    GameObject& a = make("A", {0, 0, 0});
    sphere(a, 0.5f);
    body(a, false);
    GameObject& b = make("B", {0.5f, 0, 0});
    sphere(b, 0.5f).setTrigger(true);
    auto& bRec = add<Recorder>(b);
    steps(2);
    ASSERT_EQ(keeperRec.count("triggerEnter A"), 1);
    ASSERT_EQ(bRec.count("triggerEnter A"), 1);
    // The recorder of B is destroyed with the scene. A Ref turns empty then, while bRec dangles
    // and must not be used any more.
    Ref<Recorder> bAlive(&bRec);
    // The order matters: the physics is told before the objects vanish, then the scene is
    // replaced, and the end of the frame completes the change. No step runs in between, so the
    // exits below come from the unload itself.
    phys.sceneUnloading();
    world().replaceActiveScene("Next");
    phys.endOfFrame();
    EXPECT_EQ(keeperRec.count("triggerExit A"), 1);
    EXPECT_EQ(keeperRec.count("triggerExit B"), 1) << "the kept object still hears its contacts end";
    EXPECT_FALSE(bAlive);
    steps(2);
    // Two more steps add no stay: nothing of the old contacts is left in the simulation.
    EXPECT_EQ(keeperRec.events.back(), "triggerExit B");
}

TEST_F(TriggerTest, DisabledShapeMidContactEndsItOnce) {
    TriggerScene s = scene({0, 0, 0});
    steps(2);
    ASSERT_EQ(s.zoneRec->count("triggerEnter Ship"), 1);
    // Disabling the shape ends the contact inside this call, with no step needed, and both sides
    // hear it since both objects are still active.
    s.zone->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(s.shipRec->count("triggerExit Zone"), 1) << "delivered at once";
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1) << "its own object is still active";
    // These steps must not report the same end again when the simulation notices that the shape is
    // gone.
    steps(5);
    EXPECT_EQ(s.shipRec->count("triggerExit Zone"), 1);
    EXPECT_EQ(s.shipRec->count("triggerEnter Zone"), 1);
    s.zone->getComponent<BoxCollider>()->setEnabled(true);
    // Enabling is different: the new contact is found by the next step and counts as a second
    // enter, although nothing has moved.
    steps(1);
    EXPECT_EQ(s.shipRec->count("triggerEnter Zone"), 2);
}

TEST_F(TriggerTest, DeactivatedObjectMidContactEndsItOnce) {
    TriggerScene s = scene({0, 0, 0});
    steps(2);
    // Remembers how many events the ship had, because it must not even hear the end of its own
    // contact once inactive.
    size_t shipEvents = s.shipRec->events.size();
    s.ship->setActive(false);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    EXPECT_EQ(s.shipRec->events.size(), shipEvents) << "an inactive object gets no callbacks";
    steps(5);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    EXPECT_EQ(s.zoneRec->events.back(), "triggerExit Ship");
}

TEST_F(TriggerTest, DestroyedObjectMidContactEndsItOnce) {
    TriggerScene s = scene({0, 0, 0});
    steps(2);
    // Taken before the destroy, since s.shipRec is a raw pointer and could not tell afterwards
    // whether the recorder is still there.
    Ref<Recorder> shipRec(s.shipRec);
    world().destroy(*s.ship);  // at the end of this frame
    // destroy() waits for the end of the frame, so this step still runs with the ship in the world
    // before it goes.
    steps(1);
    EXPECT_FALSE(shipRec);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    steps(5);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    EXPECT_EQ(s.zoneRec->events.back(), "triggerExit Ship");
}

TEST_F(TriggerTest, DestroyedFromInsideACallback) {
    TriggerScene s = scene({-2, 0, 0});
    add<DestroyOnEnter>(*s.zone);
    // A bystander 3 above the ship's path that touches nothing, so the simulation goes on with
    // another body in it after the ship is destroyed.
    GameObject& other = make("Other", {-2, 3, 0});
    sphere(other, 0.5f);
    body(other, false).setVelocity({0, 0, 0});
    // 0.4 per step takes the ship from -2 to -1.2 in two steps, past the touching distance of 1.5,
    // so the destroy happens early in the ten steps.
    s.ship->getComponent<Rigidbody>()->setVelocity({20, 0, 0});
    steps(10);
    EXPECT_EQ(s.zoneRec->count("triggerEnter Ship"), 1);
    EXPECT_EQ(s.zoneRec->count("triggerExit Ship"), 1);
    EXPECT_EQ(s.zoneRec->count("triggerStay Ship"), 0);
    EXPECT_EQ(world().find("Ship"), nullptr);
    steps(5);
    // Exactly one enter and one exit: no stay for a ship that was gone at once, and nothing
    // delivered late.
    EXPECT_EQ(s.zoneRec->events.size(), 2u);
}

// ---------------------------------------------------------------- collisions

TEST_F(PhysicsTest, CollisionCallbacksCarryContactPointsAndImpactSpeed) {
    GameObject& g = ground();
    auto& groundRec = add<Recorder>(g);
    GameObject& ball = make("Ball", {0, 2, 0});
    sphere(ball, 0.5f);
    body(ball);
    auto& ballRec = add<Recorder>(ball);
    // The ball lands after about 0.55 s, some 28 steps, which leaves around 30 more for the stay
    // callbacks.
    steps(60);

    ASSERT_EQ(ballRec.count("collisionEnter Ground"), 1);
    EXPECT_EQ(groundRec.count("collisionEnter Ball"), 1);
    EXPECT_GT(ballRec.count("collisionStay Ground"), 5);
    const Collision& c = ballRec.lastEnter;
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].point.y, 0, 0.05f);
    EXPECT_NEAR(c.contacts[0].point.x, 0, 1e-3f);
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f) << "from the other collider towards this one";
    // Impact after falling about 1.5 m: about 5.4 m/s; the other minus this one points up.
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    EXPECT_EQ(c.gameObject.get(), &g);
    EXPECT_FALSE(c.rigidbody) << "the ground is static";
    // Each side gets the contact from its own point of view, so the ground sees the normal turned
    // round.
    EXPECT_NEAR(groundRec.lastEnter.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_EQ(groundRec.lastEnter.rigidbody.get(), ball.getComponent<Rigidbody>());

    // Lifting the ball by its transform ends the contact, and the exit arrives with the next step.
    ball.transform().setPosition({0, 5, 0});
    steps(1);
    EXPECT_EQ(ballRec.count("collisionExit Ground"), 1);
    EXPECT_EQ(groundRec.count("collisionExit Ball"), 1);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithFalloff) {
    auto make3 = [&](const char* name, Vec3 at) -> Rigidbody& {
        GameObject& go = make(name, at);
        sphere(go, 0.5f);
        return body(go, false);
    };
    Rigidbody& nearBody = make3("Near", {2, 0, 0});
    Rigidbody& farBody = make3("Far", {0, 0, 4});
    Rigidbody& outside = make3("Outside", {-10, 0, 0});
    // The distance counts from the surface, 0.5 closer than the centre. Near gets 10 * 0.7 = 7 and
    // Far 10 * 0.3 = 3, while Outside is 9.5 away, beyond the radius of 5.
    for (Rigidbody* rb : {&nearBody, &farBody, &outside})
        rb->addExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::VelocityChange);
    steps(1);
    // Falloff from the nearest surface point: near 1.5 of 5 away, far 3.5 of 5 away.
    EXPECT_NEAR(nearBody.velocity().x, 10 * (1 - 1.5f / 5), 1e-3f);
    EXPECT_NEAR(farBody.velocity().z, 10 * (1 - 3.5f / 5), 1e-3f);
    EXPECT_EQ(outside.velocity(), Vec3(0));
    nearBody.setVelocity(Vec3(0));
    nearBody.addExplosionForce(10, {0, 0, 0}, 0, 2, ForceMode::VelocityChange);  // radius 0: full strength
    steps(1);
    EXPECT_GT(nearBody.velocity().y, 1) << "the upward modifier lifts";
    // The modifier tilts the direction upward but adds no strength, so the total speed is still
    // 10.
    EXPECT_NEAR(glm::length(nearBody.velocity()), 10, 1e-3f);
    // A push along +Z at a point on the +X side gives the torque (1, 0, 0) x (0, 0, 1) = (0, -1,
    // 0), hence a negative spin about Y.
    nearBody.addForceAtPosition({0, 0, 1}, nearBody.worldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
    steps(1);
    EXPECT_LT(nearBody.angularVelocity().y, -1) << "off-centre pushes spin the body";
}

TEST_F(PhysicsTest, FrictionCombinesFromMaterials) {
    PhysicMaterial ice;
    ice.friction = 0;
    ice.frictionCombine = PhysicMaterialCombine::Minimum;
    GameObject& g = ground();
    (void)g;
    // Sets a box sliding at 5 from x = -5, already resting on the ground. A null material keeps
    // the collider's default one. The two boxes run 6 apart in Z so they cannot touch.
    auto slide = [&](const char* name, float z, const PhysicMaterial* m) -> GameObject& {
        GameObject& go = make(name, {-5, 0.5f, z});
        auto& b = box(go, {1, 1, 1});
        if (m) b.setMaterial(*m);
        body(go).setVelocity({5, 0, 0});
        return go;
    };
    GameObject& rough = slide("Rough", -3, nullptr);
    GameObject& slick = slide("Slick", 3, &ice);
    // One second is enough for the rough box to stop, which takes about 5 / (0.6 * 9.81) = 0.85 s,
    // and carries the slick one 5 m to x = 0.
    steps(50);
    // Stopping distance v^2 / (2 mu g) = 25 / (2 * 0.6 * 9.81) = 2.1 m; without friction 5 m in 1 s.
    EXPECT_NEAR(rough.transform().position().x, -5 + 2.12f, 0.15f);
    EXPECT_NEAR(slick.transform().position().x, 0, 0.05f) << "the minimum of 0 and 0.6 is no friction";
}

TEST_F(PhysicsTest, IgnoredPairsPassThrough) {
    GameObject& g = ground();
    // Starts 0.05 deep in the ground, so the contact exists within the first steps without a fall.
    GameObject& ball = make("Ball", {0, 0.45f, 0});
    auto& shape = sphere(ball, 0.5f);
    body(ball);
    auto& rec = add<Recorder>(ball);
    steps(10);
    ASSERT_EQ(rec.count("collisionEnter Ground"), 1);
    Physics::ignoreCollision(shape, *g.getComponent<BoxCollider>());
    // Asked with the shapes in the other order: the pair is ignored both ways round.
    EXPECT_TRUE(Physics::getIgnoreCollision(*g.getComponent<BoxCollider>(), shape));
    // Ignoring a pair that is already touching ends the contact, and the 0.6 s of free fall that
    // follow are about 1.8 m, enough to pass y = -1.
    steps(30);
    EXPECT_EQ(rec.count("collisionExit Ground"), 1);
    EXPECT_LT(ball.transform().position().y, -1);
}

TEST_F(PhysicsTest, LayerMatrixFromSettings) {
    std::string err;
    // An unknown layer name makes the settings fail, and the error has to quote it so that the
    // mistake can be found in the data.
    EXPECT_FALSE(physics().applySettings(Json::parse(R"({"noCollision": [["Player", "Nope"]]})"), err));
    EXPECT_NE(err.find("Nope"), std::string::npos);
    EXPECT_FALSE(physics().getIgnoreLayerCollision(*Layers::index("Player"), *Layers::index("Enemy")));

    ASSERT_TRUE(
        physics().applySettings(Json::parse(R"({"gravity": [0, -20, 0], "noCollision": [["Player", "Enemy"]]})"), err))
        << err;
    // Asked in the reverse order of the JSON pair: the layer matrix is symmetric.
    EXPECT_TRUE(physics().getIgnoreLayerCollision(*Layers::index("Enemy"), *Layers::index("Player")));
    EXPECT_EQ(physics().gravity(), Vec3(0, -20, 0));
    GameObject& g = ground();
    g.setLayer(*Layers::index("Enemy"));
    GameObject& ball = make("Ball", {0, 1, 0});
    ball.setLayer(*Layers::index("Player"));
    sphere(ball, 0.5f);
    body(ball);
    // At gravity 20, 30 steps fall about 3.7 m, which takes the ball from y = 1 far below the
    // ground's top when nothing stops it.
    steps(30);
    EXPECT_LT(ball.transform().position().y, -1) << "Player and Enemy do not collide";

    ASSERT_TRUE(physics().loadSettings(std::filesystem::path(KOZMIK_CONTENT_DIR) / "physics.json", err)) << err;
    // The pair may collide again, so loading replaces the earlier list and does not add to it.
    EXPECT_FALSE(physics().getIgnoreLayerCollision(*Layers::index("Enemy"), *Layers::index("Player")));
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, RaycastLayerMaskAndTriggerRule) {
    GameObject& wall = make("Wall", {0, 0, 10});
    wall.setLayer(*Layers::index("Shootable"));
    box(wall, {4, 4, 1});
    GameObject& zone = make("Zone", {0, 0, 5});
    box(zone, {2, 2, 1}).setTrigger(true);
    GameObject& hidden = make("Hidden", {0, 0, 3});
    hidden.setLayer(*Layers::index("Ignore Raycast"));
    box(hidden, {1, 1, 1});

    RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 4.5: it is measured in world
    // units and not in multiples of the direction. No step has run, so the query takes in the new
    // shapes itself.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.gameObject->name(), "Zone") << "triggers are hit by default; Ignore Raycast is skipped";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    ASSERT_TRUE(
        Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, kUnlimitedDistance, kDefaultRaycastLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject->name(), "Wall");
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Layers::mask({"Shootable"})));
    EXPECT_EQ(hit.collider.get(), wall.getComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The wall's face is at 9.5, so a ray of length 9 ends just short of it.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 9, Layers::mask({"Shootable"})));
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers));
    EXPECT_EQ(hit.gameObject->name(), "Hidden");

    auto all = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers);
    // Sorted by distance, nearest first. The shapes were created in the opposite order, so
    // creation order would fail here.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject->name(), "Hidden");
    EXPECT_EQ(all[1].gameObject->name(), "Zone");
    EXPECT_EQ(all[2].gameObject->name(), "Wall");

    EXPECT_FALSE(Physics::raycast({0, 0, 10}, {0, 0, 1}, 100, Layers::mask({"Shootable"})))
        << "a ray from inside a shape does not hit it";
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no hit";
}

TEST_F(PhysicsTest, RaycastNamesChildColliderAndItsBody) {
    GameObject& ship = make("Ship", {0, 0, 10});
    Rigidbody& rb = body(ship, false);
    GameObject& wing = make("Wing", {3, 0, 10}, &ship.transform());
    auto& wingBox = box(wing, {1, 1, 1});
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.get(), &wingBox);
    EXPECT_EQ(hit.rigidbody.get(), &rb);
    // A hit on a compound body names two objects: the collider tells which part was struck, while
    // gameObject is the ship that carries the body.
    EXPECT_EQ(hit.gameObject.get(), &ship) << "the body's object";
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingShapesInCreationOrder) {
    // Made first but 9 away at its nearest point, so it must not appear in the lists below.
    GameObject& far = make("Far", {10, 0, 0});
    sphere(far, 1);
    // Its near face is at 2.4 - 0.5 = 1.9, inside a sphere of 2 although the centre is not. The
    // trigger below also begins at 1.9.
    GameObject& b = make("Near", {2.4f, 0, 0});
    box(b, {1, 1, 1});
    GameObject& a = make("Inside", {0, 0, 0});
    sphere(a, 0.1f);
    GameObject& t = make("Trigger", {0, 2.5f, 0});
    sphere(t, 0.6f).setTrigger(true);
    GameObject& dyn = make("Body", {-2, 0, 0});
    sphere(dyn, 0.5f);
    body(dyn, false);
    GameObject& pickup = make("Pickup", {0, -2, 0});
    pickup.setLayer(*Layers::index("Pickup"));
    sphere(pickup, 0.5f);

    auto names = [](const std::vector<Ref<Collider>>& v) {
        std::vector<std::string> out;
        for (auto& c : v) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2)),
              (std::vector<std::string>{"Near", "Inside", "Trigger", "Body", "Pickup"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"Near", "Inside", "Body", "Pickup"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2, Layers::mask({"Pickup"}))),
              (std::vector<std::string>{"Pickup"}));
    // With 1.8 the two shapes that begin at 1.9 drop out, which shows that the test is against
    // surfaces and not against rough bounds of the radius.
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 1.8f)), (std::vector<std::string>{"Inside", "Body", "Pickup"}));
}

TEST_F(PhysicsTest, StaticShapeMovedByTransformIsHitAtTheNewPlace) {
    GameObject& rock = make("Rock", {0, 0, 10});
    box(rock, {1, 1, 1});
    steps(1);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    rock.transform().setPosition({5, 0, 10});
    steps(1);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::raycast({5, 0, 0}, {0, 0, 1}));
    // No step follows this move, so the query has to pick up the new transform by itself.
    rock.transform().setPosition({-5, 0, 10});  // queries take over moves before the next step too
    EXPECT_TRUE(Physics::raycast({-5, 0, 0}, {0, 0, 1}));
    rock.transform().setLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::raycast({-5, 0.2f, 0}, {0, 0, 1})) << "scale 0 shrinks the shape to nothing";
    // Changed while the scale is still 0, so the new size has to be remembered and used once the
    // scale returns.
    rock.getComponent<BoxCollider>()->setSize({4, 4, 4});
    rock.transform().setLocalScale({1, 1, 1});
    // At y = 1.5 the ray would miss the old box, which reached 0.5, and meets the new one, which
    // reaches 2.
    EXPECT_TRUE(Physics::raycast({-5, 1.5f, 0}, {0, 0, 1})) << "size changes count at once";
}

// ---------------------------------------------------------------- bad input

TEST_F(PhysicsTest, BadMassWarnsAndFallsBackToOne) {
    for (float mass : {0.f, -3.f, NAN}) {
        log::Capture cap;
        GameObject& go = make("Heavy");
        sphere(go, 0.5f);
        Rigidbody& rb = body(go, false);
        rb.setMass(mass);
        // An impulse is divided by the mass, so a speed of exactly 1 shows which mass was really
        // used.
        rb.addForce({1, 0, 0}, ForceMode::Impulse);
        steps(1);
        EXPECT_TRUE(cap.contains(LogLevel::Warning, "mass")) << mass;
        EXPECT_NEAR(rb.velocity().x, 1, 1e-5f) << "as a body of mass 1";
        world().destroyNow(go);
    }
    log::Capture cap;
    GameObject& k = make("Kinematic");
    // The zero mass is set while the body is still dynamic, so a warning given by the setter
    // itself would fail the test: the mass may not be judged before a step needs it.
    body(k).setMass(0);
    k.getComponent<Rigidbody>()->setKinematic(true);
    steps(1);
    EXPECT_FALSE(cap.contains(LogLevel::Warning, "mass")) << "a kinematic body needs no mass";
}

TEST_F(PhysicsTest, NotANumberIsRefusedAndNeverSpreads) {
    GameObject& go = make("Ship", {1, 2, 3});
    sphere(go, 0.5f);
    Rigidbody& rb = body(go, false);
    rb.setVelocity({1, 0, 0});
    log::Capture cap;
    rb.setVelocity({NAN, 0, 0});
    rb.addForce({0, INFINITY, 0});
    rb.addTorque({NAN, 0, 0}, ForceMode::Impulse);
    rb.addExplosionForce(NAN, {0, 0, 0}, 5);
    rb.movePosition({NAN, 0, 0});
    go.transform().setPosition({NAN, 0, 0});
    // Six bad calls were made above, five on the body and one on the transform, so at least six
    // lines are due.
    EXPECT_GE(cap.lines().size(), 6u);
    steps(2);
    EXPECT_TRUE(isFinite(go.transform().position()));
    // The earlier velocity of 1 is still there: a refused value leaves the old one in place and
    // does not reset it.
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);

    cap.clear();
    // Each push is finite, as a float reaches about 3.4e38, so both pass the check on input. Their
    // sum of 6e38 is infinite, and has to be caught when the step applies the queue.
    rb.addForce({3e38f, 0, 0}, ForceMode::VelocityChange);
    rb.addForce({3e38f, 0, 0}, ForceMode::VelocityChange);  // the sum overflows
    steps(2);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "not a number"));
    EXPECT_TRUE(isFinite(go.transform().position()));
    EXPECT_TRUE(isFinite(rb.velocity()));
}

TEST_F(PhysicsTest, DegenerateAndConcaveMeshesFallBackWithAWarning) {
    // One row per kind of point set: a cube, a flat square, a cube with an extra point in its
    // middle, no points, and a point that is not a number. The flat and the concave sets still
    // give a shape that can be hit; the last two give none.
    struct Case {
        std::vector<Vec3> points;
        const char* warning;  // null: none
        bool hit;             // a ray down the z axis at (0.2, 0.2) hits it
    } cases[] = {
        {{{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
         nullptr,
         true},
        {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, "span no volume", true},
        {{{-1, -1, -1},
          {1, -1, -1},
          {-1, 1, -1},
          {1, 1, -1},
          {-1, -1, 1},
          {1, -1, 1},
          {-1, 1, 1},
          {1, 1, 1},
          {0, 0, 0}},
         "not convex",
         true},
        {{}, "no usable points", false},
        {{{NAN, 0, 0}}, "not numbers", false},
    };
    int i = 0;
    for (const Case& c : cases) {
        log::Capture cap;
        GameObject& go = make("Mesh", {0, 0, 10});
        add<MeshCollider>(go).setPoints(c.points);
        // The query builds the shape, as no step has run yet, so the warning is already in the log
        // when it is checked below.
        EXPECT_EQ(Physics::raycast({0.2f, 0.2f, 0}, {0, 0, 1}), c.hit) << i;
        if (c.warning)
            EXPECT_TRUE(cap.contains(LogLevel::Warning, c.warning)) << i;
        else
            EXPECT_TRUE(cap.lines().empty()) << i;
        steps(1);
        // The next mesh goes to the same place, where this one would answer its ray.
        world().destroyNow(go);
        ++i;
    }
}

// ---------------------------------------------------------------- data and determinism

TEST_F(PhysicsTest, FieldsLoadFromSceneDataInOrder) {
    const TypeInfo* rb = registry().find("Rigidbody");
    ASSERT_TRUE(rb);
    std::vector<std::string> names;
    for (auto& f : rb->fields) names.push_back(f.name);
    // Compares the complete list in order, so adding, renaming or moving a field of the component
    // means changing this list too.
    EXPECT_EQ(names,
              (std::vector<std::string>{"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezePositionX",
                                        "freezePositionY", "freezePositionZ", "freezeRotationX", "freezeRotationY",
                                        "freezeRotationZ", "velocity", "angularVelocity"}));
    const TypeInfo* bt = registry().find("BoxCollider");
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->fields[0].name, "isTrigger");
    EXPECT_EQ(bt->fields[1].name, "material");
    EXPECT_EQ(bt->fields[2].name, "center");
    EXPECT_EQ(bt->fields[3].name, "size");

    GameObject& go = make("Ice");
    auto& b = add<BoxCollider>(go);
    LoadContext ctx;
    std::string err;
    // Gives just some of the material's fields, with the combine mode written as text that must
    // turn into the enum value.
    ASSERT_TRUE(bt->field("material")
                    ->set(b, Json::parse(R"({"name": "Ice", "friction": 0.05, "bounceCombine": "Maximum"})"), ctx, err))
        << err;
    EXPECT_EQ(b.material().name, "Ice");
    EXPECT_FLOAT_EQ(b.material().friction, 0.05f);
    EXPECT_EQ(b.material().bounceCombine, PhysicMaterialCombine::Maximum);
    // A misspelt key is refused and quoted in the error, so a typing mistake in the data does not
    // pass unnoticed as a default.
    EXPECT_FALSE(bt->field("material")->set(b, Json::parse(R"({"frictio": 1})"), ctx, err));
    EXPECT_NE(err.find("frictio"), std::string::npos);
}

TEST_F(PhysicsTest, BouncinessCombines) {
    ground();
    GameObject& ball = make("Ball", {0, 3, 0});
    auto& s = sphere(ball, 0.5f);
    PhysicMaterial bouncy;
    bouncy.bounciness = 1;
    bouncy.bounceCombine = PhysicMaterialCombine::Maximum;
    s.setMaterial(bouncy);
    Rigidbody& rb = body(ball);
    float top = 0;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        // The ball falls 2.5 m and lands after about 0.71 s, some 36 steps. Skipping the first 41
        // frames keeps the starting height out of the maximum, so just the rebound is measured.
        if (i > 40) top = std::max(top, ball.transform().position().y);
    }
    EXPECT_GT(top, 2.0f) << "with the maximum of 1 and 0 it bounces back up";
    (void)rb;
}

// Builds and runs a scene in an engine of its own and returns all that happened as text, so that
// two runs can be compared with one string test. Nothing may carry over between calls.
std::string runScene() {
    Engine engine;
    PhysicsSystem phys(engine);
    engine.addSystem(&phys);
    World& w = engine.world();
    GameObject& g = w.create("Ground");
    g.transform().setPosition({0, -0.5f, 0});
    g.addComponent<BoxCollider>()->setSize({20, 1, 20});
    std::vector<Recorder*> recs;
    for (int i = 0; i < 8; ++i) {
        GameObject& b = w.create("B" + std::to_string(i));
        // The small sideways offsets make the pile topple: B5, for one, starts at (0.6, 6.5, 0.2).
        // Boxes and spheres alternate, so the trace covers contacts between mixed shapes.
        b.transform().setPosition({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
        if (i % 2)
            b.addComponent<SphereCollider>();
        else
            b.addComponent<BoxCollider>();
        b.addComponent<Rigidbody>();
        recs.push_back(b.addComponent<Recorder>());
    }
    for (int f = 0; f < 200; ++f) engine.frame(kStep);
    std::string trace;
    for (size_t i = 0; i < recs.size(); ++i) {
        for (auto& e : recs[i]->events) trace += e + ";";
        Vec3 p = recs[i]->transform().position();
        // Six decimals, so even a small drift in the arithmetic or in the order of contacts makes
        // the traces differ.
        trace += fmt::format("{:.6f},{:.6f},{:.6f}\n", p.x, p.y, p.z);
    }
    engine.removeSystem(&phys);
    return trace;
}

TEST(PhysicsDeterminism, SameSceneSameTrace) {
    std::string a = runScene();
    std::string b = runScene();
    // Guards against two empty traces, which would compare as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(PhysicsWithoutSystem, ComponentsWorkAndQueriesHitNothing) {
    Engine engine;
    GameObject& go = engine.world().create("Lonely");
    auto* rb = go.addComponent<Rigidbody>();
    go.addComponent<SphereCollider>();
    // With no physics behind it the component keeps the value itself; the last check of this test
    // relies on that velocity.
    rb->setVelocity({1, 2, 3});
    EXPECT_EQ(rb->velocity(), Vec3(1, 2, 3));
    EXPECT_FALSE(Physics::raycast({0, 0, -5}, {0, 0, 1}));
    // A system created later picks the components up.
    PhysicsSystem phys(engine);
    engine.addSystem(&phys);
    // No frame has run since the system was added, so the shape made earlier was taken in without
    // a step.
    EXPECT_TRUE(Physics::raycast({0, 0, -5}, {0, 0, 1}));
    engine.frame(kStep);
    // 1 * 0.02 along X: the velocity set before the system existed has carried over into the
    // simulation.
    EXPECT_NEAR(go.transform().position().x, kStep, 1e-5f);
    engine.removeSystem(&phys);
}

}  // namespace
